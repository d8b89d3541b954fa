-- Creates the session: one stereo track per plug-in format, each with the plug-in on it and a
-- region of the test's length.
--
-- Ardour 7.3's Lua has no call that imports audio, so each track bounces itself (still empty)
-- into a region of the right length and places that on its playlist: Ardour writes the
-- session's own source and region entries and the two mono source files. The test then writes
-- the generated signal into those files, in the same format and length, before the session is
-- loaded again.

dofile (os.getenv ("CINDRAL_SCRIPTS") .. "/ardour-common.lua")

-- A factory program as the user picks it from Ardour's preset list, then (where Ardour reaches
-- the plug-in's parameters: the VST3's, not the LV2's properties) a few controls moved by hand,
-- so that a session that loses the plug-in's state bounces differently after a reload. Ardour
-- numbers only the parameters a host may automate, so each is found by its name.
function move_away_from_the_defaults (plugin, format)
	local hosted = plugin:to_insert ():plugin (0)
	local preset = hosted:preset_by_label (setting ("CINDRAL_PRESET"))
	assert (preset and preset.valid, format .. " offers no preset " .. setting ("CINDRAL_PRESET"))
	assert (hosted:load_preset (preset), "cannot load the preset on " .. format)

	if format ~= "VST3" then
		return
	end

	local indexOf = {}
	for index = 0, hosted:parameter_count () - 1 do
		indexOf[hosted:parameter_label (index)] = index
	end
	local function move_controls ()
		for name, value in string.gmatch (setting ("CINDRAL_VST3_SETTINGS"), "([^=,]+)=([%d.]+)") do
			assert (indexOf[name], format .. " has no parameter " .. name)
			assert (ARDOUR.LuaAPI.set_processor_param (plugin, indexOf[name], tonumber (value)),
			        "cannot set " .. name .. " on " .. format)
		end
	end

	-- The same program picked again, a while later as a user would, takes the moved controls
	-- back to the program's; the test reads Mix as Ardour shows it once the engine has run (the
	-- plug-in reports the values it loads with its next blocks).
	move_controls ()
	ARDOUR.LuaAPI.usleep (300000)
	assert (hosted:load_preset (preset), "cannot load the preset again on " .. format)
	ARDOUR.LuaAPI.usleep (300000)
	local mix = ARDOUR.LuaAPI.get_processor_param (plugin, indexOf["Mix"])
	report ("repicked-mix", format, mix)
	move_controls ()
end

start_dummy_engine ()
assert (create_session (setting ("CINDRAL_SESSION_DIR"), setting ("CINDRAL_SESSION_NAME"), tonumber (setting ("CINDRAL_RATE"))))

local length = tonumber (setting ("CINDRAL_LENGTH"))
local plugins = {
	{ "VST3", "The Cindral", ARDOUR.PluginType.VST3 },
	{ "LV2", setting ("CINDRAL_LV2_URI"), ARDOUR.PluginType.LV2 },
}

for _, entry in ipairs (plugins) do
	local format, identifier, kind = table.unpack (entry)
	local track = Session:new_audio_track (2, 2, nil, 1, format, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()

	local region = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), track:main_outs (), false, "input-" .. format)
	assert (not region:isnil (), "no placeholder region on " .. format)
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
	for channel = 0, 1 do
		report ("source", format, channel, region:source (channel):to_filesource ():path ())
	end

	local plugin = ARDOUR.LuaAPI.new_plugin (Session, identifier, kind, "")
	assert (not plugin:isnil (), "Ardour does not know the " .. format .. " plug-in")
	assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "cannot insert the " .. format .. " plug-in")
	move_away_from_the_defaults (plugin, format)
end

Session:save_state ("")
close_session ()
report ("done")
