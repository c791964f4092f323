// Memory that libraries outside the program keep to the end of the process, which the leak
// checker of a sanitized build would otherwise report: fontconfig's configuration and fonts
// (loaded once), and the parts of an SVG's declared entities the XML parser keeps (a few, as
// svg_mask.cpp allows).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:xmlParseEntityValue\n";
}
