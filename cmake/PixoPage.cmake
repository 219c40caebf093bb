# pixo_add_page(TARGET [TITLE text] [HELP text] [ARGS arg...] [FILES file...])
#
# In a browser build (emcmake), makes the pixo program TARGET a web page:
# TARGET.html beside TARGET.js and TARGET.wasm (the target's output name
# standing for TARGET when it has one), which are the whole page. The page
# shows the program's window in its canvas, its standard output and error
# under it, and how it ended ("The program ended with status N.", N as a
# shell sees it; for abort(), an exception no one caught or a wild memory
# access the desktop's status, 134 or 139, and a sentence saying why). Every
# file the program writes is offered as a download, once the program waits
# or ends; the page's file input puts the chosen files (up to 1 GiB each) in
# the program's working folder and starts it again, for programs that read
# files; a script of input chosen in the page runs the program on it
# (PIXO_SCRIPT), its shots offered as downloads. For tests and tools the
# page keeps its state on document.body.dataset: state (starting, running,
# exited, failed: the program could not be started) and status (the exit
# status).
#
#   TITLE  the page's title and heading (default: the output name)
#   HELP   one line under the heading, such as the program's keys
#   ARGS   the program's command-line arguments
#   FILES  files copied beside the page and put in the program's working
#          folder, under their own names, before it starts
#
# Serve the folder over HTTP (a page opened as a file cannot load its
# program), for instance python3 -m http.server. Outside a browser build it
# does nothing, so that one CMakeLists.txt makes the desktop program and the
# page.
include_guard(GLOBAL)

# Where the page template, its script and its style sheet are: set by
# whoever includes this file (the pixo package, or pixo's own build).
define_property(GLOBAL PROPERTY PIXO_PAGE_FILES BRIEF_DOCS "pixo's page template folder"
  FULL_DOCS "The folder holding pixo-page.html.in, pixo-page.js and pixo-page.css")

# text as a JavaScript string literal that is safe inside a <script> and
# holds no generator expression.
function(_pixo_js_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "<" "\\u003c" text "${text}")
  string(REPLACE "$" "\\u0024" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(_pixo_html text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "$" "&#36;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(pixo_add_page target)
  cmake_parse_arguments(PARSE_ARGV 1 page "" "TITLE;HELP" "ARGS;FILES")
  if(page_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pixo_add_page(${target}): unknown arguments: ${page_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "pixo_add_page(${target}): no such target; call it after add_executable")
  endif()
  if(NOT EMSCRIPTEN)
    return()
  endif()
  get_property(files_dir GLOBAL PROPERTY PIXO_PAGE_FILES)

  # The page loads the program as a module factory, which hands over its
  # exit status and its file system (for the downloads and the files), kept
  # even in a program that opens no file itself.
  string(MAKE_C_IDENTIFIER "create_${target}" factory)
  set_target_properties(${target} PROPERTIES SUFFIX .js)
  target_link_options(${target} PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=${factory}
    -sEXPORTED_RUNTIME_METHODS=FS,ENV -sFORCE_FILESYSTEM=1)

  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(NOT DEFINED page_TITLE)
    set(page_TITLE ${name})
  endif()
  _pixo_html("${page_TITLE}" PIXO_PAGE_TITLE)
  set(PIXO_PAGE_HELP "")
  if(page_HELP)
    _pixo_html("${page_HELP}" help)
    set(PIXO_PAGE_HELP "<p class=\"help\">${help}</p>")
  endif()
  set(args "")
  foreach(arg IN LISTS page_ARGS)
    _pixo_js_string("${arg}" quoted)
    list(APPEND args "${quoted}")
  endforeach()
  list(JOIN args ", " PIXO_PAGE_ARGS)
  set(names "")
  foreach(file IN LISTS page_FILES)
    get_filename_component(file "${file}" ABSOLUTE)
    get_filename_component(file_name "${file}" NAME)
    _pixo_js_string("${file_name}" quoted)
    list(APPEND names "${quoted}")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "$<TARGET_FILE_DIR:${target}>/${file_name}")
  endforeach()
  list(JOIN names ", " PIXO_PAGE_FETCH)
  set(PIXO_PAGE_FACTORY ${factory})
  set(PIXO_PAGE_PROGRAM "$<TARGET_FILE_NAME:${target}>")

  # The script and the style sheet go inside the page, so that the page and
  # the program's two files are all there is to serve.
  file(READ ${files_dir}/pixo-page.js PIXO_PAGE_SCRIPT)
  file(READ ${files_dir}/pixo-page.css PIXO_PAGE_STYLE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${files_dir}/pixo-page.js ${files_dir}/pixo-page.css)
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/pixo-pages/${target}.html)
  configure_file(${files_dir}/pixo-page.html.in ${configured} @ONLY)
  file(GENERATE OUTPUT "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.html"
    INPUT ${configured})
endfunction()
