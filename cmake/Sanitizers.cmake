# Instrumented builds, each in its own build folder (see CMakePresets.json). Everything is
# instrumented, JUCE included, so a report can name any frame.
#   address: AddressSanitizer and UndefinedBehaviorSanitizer; with clang, also the libFuzzer
#            targets of tests/fuzz (the code is built with libFuzzer's coverage hooks)
#   thread:  ThreadSanitizer
set(CINDRAL_SANITIZERS "" CACHE STRING "Instrumented build: address, thread, or empty for none")
set_property(CACHE CINDRAL_SANITIZERS PROPERTY STRINGS "" address thread)

set(CINDRAL_BUILD_FUZZERS OFF)

if(CINDRAL_SANITIZERS STREQUAL "address")
    set(cindral_sanitize -fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(CINDRAL_BUILD_FUZZERS ON)
        set(cindral_sanitize -fsanitize=address,undefined,fuzzer-no-link)
    endif()
    # Undefined behaviour stays recoverable so that a run can suppress what lies in JUCE itself
    # (tests/fuzz/ubsan.supp) and stop on everything else (UBSAN_OPTIONS=halt_on_error=1).
    add_compile_options(${cindral_sanitize} -fno-omit-frame-pointer)
    add_link_options(${cindral_sanitize})
elseif(CINDRAL_SANITIZERS STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT CINDRAL_SANITIZERS STREQUAL "")
    message(FATAL_ERROR "CINDRAL_SANITIZERS must be address, thread or empty, not '${CINDRAL_SANITIZERS}'")
endif()
