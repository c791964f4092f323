# Installation and the Debian package. Included at the end of the top-level CMakeLists.txt, when
# every program and data target exists. The install rules of the programs live beside them
# (src/cli, src/ui), those of the desktop files and the documentation in data/.
#
#   cmake --install build [--prefix /usr]          (DESTDIR is honoured)
#   cd build && cpack -G DEB                         (quorix_<version>_<arch>.deb)

# Translations. QUORIX_QM_FILES lists the compiled .qm files to install: set it as a variable
# before this file is included, or append to the global property of the same name from any
# folder (set_property(GLOBAL APPEND PROPERTY QUORIX_QM_FILES ...)). Both may be empty. The files
# go to QUORIX_TRANSLATIONS_INSTALL_DIR (share/quorix/translations), which is
# ../share/quorix/translations seen from the installed programs. A listed file that the build
# has not made is skipped.
get_property(quorix_qm_from_property GLOBAL PROPERTY QUORIX_QM_FILES)
set(quorix_qm_files ${QUORIX_QM_FILES} ${quorix_qm_from_property})
if(quorix_qm_files)
    list(REMOVE_DUPLICATES quorix_qm_files)
    install(FILES ${quorix_qm_files} DESTINATION ${QUORIX_TRANSLATIONS_INSTALL_DIR} OPTIONAL)
endif()

# Everything that is installed, without the tests and benchmarks: what `make run`,
# `make install` and `make package` build.
add_custom_target(quorix_programs)
foreach(target quorix quorix-render quorix_icons quorix_guide translations quorix_translations)
    if(TARGET ${target})
        add_dependencies(quorix_programs ${target})
    endif()
endforeach()

# The Debian package: the programs and everything installed with them, under /usr. Its
# dependencies come from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vendrake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shaded 3-D buttons, frames and insets as images")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorix makes shaded three-dimensional buttons, frames and insets as images: raised or
sunken shapes with arched or bevelled edges, rounded anti-aliased corners, gloss, opacity and
plain colours or recoloured textures, saved as BMP, PNG or lossless WebP files, with
transparency where the format carries it. quorix-render renders the same buttons without a
window from a JSON recipe, byte for byte as the window would, at several scales, in several
states and with nine-slice insets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorix developers <quorix@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# librsvg is loaded when the first icon is drawn, so the linked libraries do not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "librsvg2-2")
# The Chinese captions need a CJK font; Qt's own dialogs are in Chinese with its translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei, qt6-translations-l10n")
include(CPack)
