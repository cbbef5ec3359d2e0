# The passes that end the session, against a program of our own on the
# group's desktop.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(SESSION_XCB QUIET IMPORTED_TARGET xcb)
endif()
if(SESSION_XCB_FOUND)
    add_executable(session_victims ${CMAKE_CURRENT_LIST_DIR}/session_victims.cpp)
    target_link_libraries(session_victims PRIVATE Qt6::Widgets PkgConfig::SESSION_XCB)
    set_target_properties(session_victims PROPERTIES AUTOMOC OFF)

    velmora_add_desktop_test(test_session_end ${CMAKE_CURRENT_LIST_DIR}/tst_SessionEnd.cpp)
    target_link_libraries(test_session_end PRIVATE velmora_session)
    target_compile_definitions(test_session_end PRIVATE
        VELMORA_SESSION_VICTIMS="$<TARGET_FILE:session_victims>")
    add_dependencies(test_session_end session_victims)
endif()
