-- Loads the session, bounces every track through its plug-in (latency compensated by Ardour)
-- and saves the session, plug-in state included.

dofile (os.getenv ("CINDRAL_SCRIPTS") .. "/ardour-common.lua")

start_dummy_engine ()
assert (load_session (setting ("CINDRAL_SESSION_DIR"), setting ("CINDRAL_SESSION_NAME")))

local length = tonumber (setting ("CINDRAL_LENGTH"))
local name = setting ("CINDRAL_BOUNCE_NAME")

for route in Session:get_tracks ():iter () do
	local track = route:to_track ()
	local plugin = track:nth_plugin (0)
	assert (not plugin:isnil (), track:name () .. " lost its plug-in")
	report ("latency", track:name (), plugin:signal_latency ())

	local region = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), plugin, true, name .. "-" .. track:name ())
	assert (not region:isnil (), "no bounce of " .. track:name ())
	for channel = 0, 1 do
		report ("bounce", track:name (), channel, region:source (channel):to_filesource ():path ())
	end
end

Session:save_state ("")
close_session ()
report ("done")
