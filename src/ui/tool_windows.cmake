# Sources of the shape, surface and effects windows, the texture dialog and the about box, added to the
# window layer's library by src/ui/CMakeLists.txt. The about box's logo is compiled in as a Qt
# resource, drawn by scripts/about_box_logo.py.
if(NOT COMMAND qt_add_resources)
    find_package(Qt6 REQUIRED COMPONENTS Core Widgets)
endif()
qt_add_resources(QUORIX_TOOL_WINDOW_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/about_box.qrc)

set(QUORIX_TOOL_WINDOW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tool_window_parts.h
    ${CMAKE_CURRENT_LIST_DIR}/tool_window_parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/button_images.h
    ${CMAKE_CURRENT_LIST_DIR}/button_images.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shape_form.h
    ${CMAKE_CURRENT_LIST_DIR}/shape_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/surface_form.h
    ${CMAKE_CURRENT_LIST_DIR}/surface_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects_form.h
    ${CMAKE_CURRENT_LIST_DIR}/effects_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tex_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/tex_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_box.h
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
    ${QUORIX_TOOL_WINDOW_RESOURCES}
)
