-- Shared by the session scripts: the Dummy backend, and the settings the test hands over in the
-- environment.

function setting (name)
	local value = os.getenv (name)
	assert (value, "missing " .. name)
	return value
end

function start_dummy_engine ()
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend, "no Dummy backend")
	backend:set_buffer_size (tonumber (setting ("CINDRAL_BLOCK")))
end

-- Lines the test reads back, fields split by tabs (paths may hold spaces) and flushed at once:
-- a crash later must not swallow them. The tool exits with 0 even when a script fails, so each
-- script reports "done" as its last act.
function report (...)
	local fields = { "cindral" }
	for _, value in ipairs ({ ... }) do
		table.insert (fields, tostring (value))
	end
	io.stdout:write (table.concat (fields, "\t"), "\n")
	io.stdout:flush ()
end
