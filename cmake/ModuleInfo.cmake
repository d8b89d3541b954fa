# Writes the VST3 bundle's Contents/Resources/moduleinfo.json, from which hosts list the plug-in
# without loading it. JUCE 7.0.5 writes none, and a cross-built Windows module cannot be loaded
# here to ask it, so the file is made from the identity the build hands to JUCE, with the class
# IDs JUCE's VST3 wrapper derives from the manufacturer and plug-in codes.

# A four-character code as the eight hex digits of its big-endian integer.
function(_cindral_code_hex code out)
    string(HEX "${code}" hex)
    string(TOUPPER "${hex}" hex)
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

function(cindral_add_vst3_moduleinfo target)
    _cindral_code_hex("${CINDRAL_MANUFACTURER_CODE}" manufacturer_hex)
    _cindral_code_hex("${CINDRAL_PLUGIN_CODE}" plugin_hex)
    set(CINDRAL_VST3_COMPONENT_CID "ABCDEF019182FAEB${manufacturer_hex}${plugin_hex}")
    set(CINDRAL_VST3_CONTROLLER_CID "ABCDEF011234ABCD${manufacturer_hex}${plugin_hex}")

    file(STRINGS "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/vsttypes.h"
        sdk_line REGEX "#define kVstVersionString")
    string(REGEX REPLACE ".*\"(.*)\".*" "\\1" CINDRAL_VST3_SDK_VERSION "${sdk_line}")

    list(TRANSFORM CINDRAL_VST3_CATEGORIES PREPEND "\"" OUTPUT_VARIABLE quoted)
    list(TRANSFORM quoted APPEND "\"")
    list(JOIN quoted ", " CINDRAL_VST3_SUB_CATEGORIES)

    set(moduleinfo "${CMAKE_CURRENT_BINARY_DIR}/moduleinfo.json")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/moduleinfo.json.in" "${moduleinfo}" @ONLY)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E copy "${moduleinfo}" "$<TARGET_FILE_DIR:${target}>/../Resources/moduleinfo.json"
        VERBATIM)
endfunction()
