# Sources of the shape and surface windows, the texture dialog and the about box, added to the
# window layer's library by src/ui/CMakeLists.txt.
set(QUORIX_TOOL_WINDOW_SOURCES)
