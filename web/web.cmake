# The browser build of a program: its loader (.js), the .wasm and its worker script, linked
# with what the page needs. The page itself is ours (web/index.html), and the resources are
# packed apart from the program (scripts/web), so that a changed picture needs no new link.

function(tb_web_page target)
    file(WRITE ${CMAKE_BINARY_DIR}/web-runtime-helpers.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    target_link_options(${target} PRIVATE
        # Threads start from a pool made with the page: a thread asked for later would only
        # start once the frame returns, and the frame may wait for it.
        -sUSE_PTHREADS=1 -sPTHREAD_POOL_SIZE=12
        -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
        -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
        -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
        "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','addRunDependency','removeRunDependency']"
        # SDL's browser audio calls these helpers of the runtime (named in a file: their
        # names start with a dollar sign, which no shell should see).
        "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-runtime-helpers.json")
endfunction()
