# The passes that end the session, against a program of our own on a private
# X display under openbox. with_desktop.sh brings the display up and skips
# where Xvfb or openbox is missing.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(SESSION_XCB QUIET IMPORTED_TARGET xcb)
endif()
if(SESSION_XCB_FOUND)
    add_executable(session_victims desktop/session_victims.cpp)
    target_link_libraries(session_victims PRIVATE Qt6::Widgets PkgConfig::SESSION_XCB)
    set_target_properties(session_victims PROPERTIES AUTOMOC OFF)

    add_executable(test_session_end desktop/tst_SessionEnd.cpp)
    target_link_libraries(test_session_end PRIVATE velmora_test_support velmora_session Qt6::Test)
    target_precompile_headers(test_session_end REUSE_FROM velmora_test_support)
    set_target_properties(test_session_end PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(test_session_end PRIVATE -fPIC ${velmora_test_flags})
    target_compile_definitions(test_session_end PRIVATE
        VELMORA_SESSION_VICTIMS="$<TARGET_FILE:session_victims>")
    add_dependencies(test_session_end session_victims)
    add_test(NAME test_session_end
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_desktop.sh $<TARGET_FILE:test_session_end>)
    set_tests_properties(test_session_end PROPERTIES
        ENVIRONMENT "QTEST_DISABLE_STACK_DUMP=1;VELMORA_SESSION_DRYRUN=1"
        SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
