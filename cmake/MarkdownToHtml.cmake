# Turns one Markdown file into a stand-alone HTML page (UTF-8, GitHub-style tables), with links
# to neighbouring .md files pointing at their .html pages. Run in script mode:
#   cmake -DCMARK=<cmark-gfm> -DINPUT=<file.md> -DOUTPUT=<file.html> -DTITLE=<title>
#         -P MarkdownToHtml.cmake
foreach(var CMARK INPUT OUTPUT TITLE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "MarkdownToHtml.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(
    COMMAND ${CMARK} --extension table --extension autolink --to html ${INPUT}
    OUTPUT_VARIABLE body
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CMARK} could not convert ${INPUT}")
endif()

# Headings get the ids that links to sections use: the text in lower case, without markup or
# punctuation, blanks as hyphens ("Rendering without a window" -> rendering-without-a-window).
string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" headings "${body}")
foreach(heading IN LISTS headings)
    string(REGEX REPLACE "<[^>]*>" "" id "${heading}")
    string(TOLOWER "${id}" id)
    string(REGEX REPLACE "[^a-z0-9 _-]" "" id "${id}")
    string(STRIP "${id}" id)
    string(REPLACE " " "-" id "${id}")
    string(REGEX REPLACE "^<h([1-6])>" "<h\\1 id=\"${id}\">" with_id "${heading}")
    string(REPLACE "${heading}" "${with_id}" body "${body}")
endforeach()

# Links between the documents: guide.md -> guide.html; the example recipes are installed
# beside the pages.
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md(#[^\"]*|)\"" "href=\"\\1.html\\2\"" body "${body}")
string(REPLACE "href=\"../examples" "href=\"examples" body "${body}")

file(WRITE ${OUTPUT}.tmp "<!DOCTYPE html>
<html lang=\"zh-CN\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${TITLE}</title>
<style>
body { max-width: 46em; margin: 2em auto; padding: 0 1em; font-family: sans-serif;
       line-height: 1.5; color: #202020; }
img { max-width: 100%; }
code, pre { font-family: monospace; background: #f2f2f2; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #c8c8c8; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
</style>
</head>
<body>
${body}</body>
</html>
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
