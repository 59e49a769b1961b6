# The shared words and sound table merged with a package's, and a package whose word and
# group are already taken refused naming both files (cmake/spoken_words.cmake; run as
# cmake -DROOT=<source dir> -DFIXTURES=<fixtures/spoken_words> -P spoken_words_check.cmake).
cmake_policy(VERSION 3.20)
include(${ROOT}/cmake/spoken_words.cmake)
set(F ${FIXTURES})

function(expect what actual expected)
    if(NOT "${actual}" STREQUAL "${expected}")
        message(FATAL_ERROR "${what}: got \"${actual}\", expected \"${expected}\"")
    endif()
endfunction()

tb_speech_words(words error ${F}/words.txt ${F}/package/words.txt)
expect("merged words: error" "${error}" "")
expect("merged words: folders" "${words_folders}" "ENG;SPA;ENG;SPA")
expect("merged words: resources" "${words_resources}" "hello;hello;drums/kit;drums/kit")
expect("merged words: texts" "${words_texts}" "hello;hola;drums;batería")
expect("merged words: files" "${words_files}"
       "${F}/words.txt;${F}/words.txt;${F}/package/words.txt;${F}/package/words.txt")

tb_merge_sound_tables(table error ${F}/table.json ${F}/package/table.json)
expect("merged table: error" "${error}" "")
string(JSON count LENGTH "${table}" groupSounds)
expect("merged table: groups" "${count}" "3")
set(names)
foreach(i RANGE 2)
    string(JSON name GET "${table}" groupSounds ${i} nameID)
    list(APPEND names ${name})
endforeach()
expect("merged table: group order" "${names}" "greetings;drums;more")
string(JSON path GET "${table}" groupSounds 1 paths 0)
expect("merged table: a package's path" "${path}" "drums/kit")
string(JSON name GET "${table}" name)
expect("merged table: its name" "${name}" "shared")

tb_speech_words(words error ${F}/words.txt ${F}/clash/words.txt)
expect("word clash" "${error}" "${F}/clash/words.txt: the word SPA/hello is also in ${F}/words.txt")
tb_merge_sound_tables(table error ${F}/table.json ${F}/package/table.json ${F}/clash/table.json)
expect("group clash" "${error}" "${F}/clash/table.json: the sound group \"greetings\" is also in ${F}/table.json")
tb_merge_sound_tables(table error ${F}/table.json ${F}/package/words.txt)
expect("not a table" "${error}"
       "${F}/package/words.txt: expects {\"groupSounds\": [{\"nameID\": ..., \"paths\": [...]}]}")
message("spoken words: merged and clashes named")
