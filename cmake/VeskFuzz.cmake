# The libFuzzer tree (clang): only the libraries the decoders need, instrumented, and one fuzzer per
# target under tests/fuzz.
set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
add_compile_options(-fsanitize=fuzzer-no-link ${sanitizers} -fno-omit-frame-pointer)
add_link_options(${sanitizers})

add_subdirectory(platform)
add_subdirectory(shared)

# The music decoders sit among the application folders; only the sources they need are built.
add_library(vesk_fuzz_music STATIC
  ${CMAKE_SOURCE_DIR}/app/music/MusicAppearance.cpp
  ${CMAKE_SOURCE_DIR}/app/music/MusicTrackLink.cpp ${CMAKE_SOURCE_DIR}/app/music/MusicLink.cpp
  ${CMAKE_SOURCE_DIR}/app/music/MusicLog.cpp ${CMAKE_SOURCE_DIR}/app/music/PlayerDictionary.cpp
  ${CMAKE_SOURCE_DIR}/app/music/SpotifyArtwork.cpp)
target_include_directories(vesk_fuzz_music PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vesk_fuzz_music PUBLIC vesk_shared ${VESK_PLATFORM_LIBS})

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*Fuzz.cpp)
foreach(src IN LISTS fuzz_sources)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src} ${CMAKE_SOURCE_DIR}/tests/support/BundleInfo.cpp)
  target_link_libraries(${name} PRIVATE vesk_shared ${VESK_PLATFORM_LIBS} vesk_fuzz_music)
  # The run path finds the modules that the decoders load, as the test programs' does.
  target_link_options(${name} PRIVATE -fsanitize=fuzzer "-Wl,-rpath,${VESK_LIBEXEC_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endforeach()
# The frame file's exchange step lives with the music code, which this tree does not build whole.
target_sources(SpectrumExchangeFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/music/SpectrumExchange.cpp)
# The stored focus record's types live with the focus code.
target_sources(FocusSavedFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/focus/FocusProgress.cpp
  ${CMAKE_SOURCE_DIR}/app/focus/FocusJournal.cpp)
# The weather answers' decoders live with the weather service.
foreach(name WeatherReportFuzz WeatherSearchFuzz)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/app/services/weather/WeatherAnswers.cpp
    ${CMAKE_SOURCE_DIR}/app/services/weather/WeatherRecords.cpp)
endforeach()
# The storage journal's records live with the storage code; the file references are in platform.
target_sources(StorageJournalFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/storage/StorageHistory.cpp)
# The launcher's sums live with the launcher.
target_sources(LauncherMathFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/tools/launcher/LauncherMath.cpp)
# The assistant's stream lines and answer text live with the assistant service.
target_sources(AssistantStreamFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/services/assistant/AssistantStream.cpp
  ${CMAKE_SOURCE_DIR}/app/services/assistant/AssistantMarkdown.cpp)
# The /proc readers live with the busy applications' sampling.
target_sources(ProcStatFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/tools/load/AppLoadReader.cpp)
# The stored app shortcuts' records live with the settings code.
target_sources(AppShortcutsFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/settings/AppShortcut.cpp)
# The task lists' conversion lives in the calendar module, built here from its sources.
pkg_check_modules(FUZZ_LIBECAL REQUIRED IMPORTED_TARGET libecal-2.0)
target_sources(ReminderTodoFuzz PRIVATE ${CMAKE_SOURCE_DIR}/platform/calendar/linux/ReminderComponents.cpp
  ${CMAKE_SOURCE_DIR}/platform/calendar/linux/EdsSupport.cpp)
target_link_libraries(ReminderTodoFuzz PRIVATE PkgConfig::FUZZ_LIBECAL)
# The stored Pocket's entries live with the Pocket; the file references are in platform.
target_sources(DeskPocketFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/tools/pocket/PocketEntry.cpp
  ${CMAKE_SOURCE_DIR}/app/tools/pocket/PocketInput.cpp)
# The whole-desk records live with the desk code, over the bar's, player's, notch's and pet's own.
foreach(name DeskSceneMemoryFuzz PersonalDeskFileFuzz)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/app/desk/DeskArrangement.cpp
    ${CMAKE_SOURCE_DIR}/app/desk/DeskPetArrangement.cpp ${CMAKE_SOURCE_DIR}/app/desk/DeskSceneLead.cpp
    ${CMAKE_SOURCE_DIR}/app/desk/DeskWindowPlacement.cpp ${CMAKE_SOURCE_DIR}/app/desk/DeskSceneMemory.cpp
    ${CMAKE_SOURCE_DIR}/app/desk/PersonalDeskFile.cpp ${CMAKE_SOURCE_DIR}/app/bar/DesktopBarConfiguration.cpp
    ${CMAKE_SOURCE_DIR}/app/desktop-music/DesktopMusicLayout.cpp ${CMAKE_SOURCE_DIR}/app/notch/PanelDisplay.cpp
    ${CMAKE_SOURCE_DIR}/app/pet/CompanionDestination.cpp ${CMAKE_SOURCE_DIR}/app/pet/CompanionSkin.cpp
    ${CMAKE_SOURCE_DIR}/app/pet/PetIdentity.cpp ${CMAKE_SOURCE_DIR}/app/settings/AppShortcut.cpp)
endforeach()
# The automatic-layout rules and the desk-session recipes live with the desk code.
target_sources(SmartLayoutPreferencesFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/desk/SmartLayoutPreferences.cpp)
target_sources(DeskSessionRecipesFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/desk/DeskSessionRecipe.cpp)
# The desk checkpoint's form, over the whole-desk records; taking and putting one back is not built.
target_sources(DeskCheckpointFuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/desk/DeskCheckpoint.cpp
  ${CMAKE_SOURCE_DIR}/app/desk/DeskArrangement.cpp ${CMAKE_SOURCE_DIR}/app/desk/DeskPetArrangement.cpp
  ${CMAKE_SOURCE_DIR}/app/desk/DeskSceneLead.cpp ${CMAKE_SOURCE_DIR}/app/desk/DeskWindowPlacement.cpp
  ${CMAKE_SOURCE_DIR}/app/desk/DeskSceneMemory.cpp ${CMAKE_SOURCE_DIR}/app/bar/DesktopBarConfiguration.cpp
  ${CMAKE_SOURCE_DIR}/app/desktop-music/DesktopMusicLayout.cpp ${CMAKE_SOURCE_DIR}/app/notch/PanelDisplay.cpp
  ${CMAKE_SOURCE_DIR}/app/pet/CompanionDestination.cpp ${CMAKE_SOURCE_DIR}/app/pet/CompanionSkin.cpp
  ${CMAKE_SOURCE_DIR}/app/pet/PetIdentity.cpp ${CMAKE_SOURCE_DIR}/app/settings/AppShortcut.cpp)
