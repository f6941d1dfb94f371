# How the client becomes a page (web build): the program's target gets the browser's link flags,
# the page shell, the script that runs before it (arguments from the address, the user folder on
# IndexedDB) and the packaged data. The page's files land in <build>/web/.
#   lmr_web_page(<target> <output name>)
function(lmr_web_page target name)
  set(web "${CMAKE_SOURCE_DIR}/tools/web")
  set_target_properties(${target} PROPERTIES SUFFIX ".html" OUTPUT_NAME "${name}"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web")
  target_link_options(${target} PRIVATE
    -O2 -sMINIFY_HTML=0
    -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
    -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=FS,ENV,UTF8ToString"
    "--shell-file=${web}/shell.html" "--pre-js=${web}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/shaders@/shaders")
  # DejaVu is the symbol fallback of the fonts: the page carries the desktop's copy at its path.
  set(dejavu /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  if(EXISTS ${dejavu})
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${dejavu}@${dejavu}")
  endif()
  if(EXISTS "${CMAKE_SOURCE_DIR}/assets")
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  endif()
  # The page is linked again when its shell, its script or the packaged files change (the desktop
  # build's art generator leaves its stamp in assets/).
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*" "${CMAKE_SOURCE_DIR}/shaders/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/shell.html" "${web}/pre.js" ${packed})
  if(EXISTS "${CMAKE_SOURCE_DIR}/assets/.generado")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/assets/.generado")
  endif()
endfunction()
