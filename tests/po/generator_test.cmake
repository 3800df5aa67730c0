# The generator of cmake/texts.cmake on small catalogs: PO escapes, continued strings, plural
# forms and the bytes that CMake lists treat apart come out as written; a catalog that lacks
# a message, is marked fuzzy, translates another English text, names no message, has plural
# forms that Japanese lacks, or holds a character that CP932 lacks stops the configure with
# a line that says so.
#   cmake -DZQ_SOURCE_DIR=DIR -DWORK=DIR -P generator_test.cmake
# runs the cases; with -DPOT= -DPO= -DHEADER= it runs the generator once.
cmake_minimum_required(VERSION 3.25)
if(DEFINED HEADER)
  include(${ZQ_SOURCE_DIR}/cmake/texts.cmake)
  zq_texts(${HEADER} ${POT} ${PO})
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures 0)

set(head "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n")
set(template "${head}\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n")
set(japanese "${head}\"Plural-Forms: nplurals=1; plural=0;\\n\"\n")
set(quoted_en "msgid \"a \\\"b\\\" \\\\ c; [d] %1\\t\"\n")
set(quoted "\n#. a note\n#, qt-format\nmsgctxt \"prog.quoted\"\n${quoted_en}")
set(continued "\nmsgctxt \"prog.continued\"\nmsgid \"\"\n\"first line\\n\"\n\"second; line\\n\"\n")
set(count "\nmsgctxt \"prog.count\"\nmsgid \"%1 thing\"\nmsgid_plural \"%1 things\"\n")
set(pot "${template}${quoted}msgstr \"\"\n${continued}msgstr \"\"\n${count}msgstr[0] \"\"\nmsgstr[1] \"\"\n")
set(quoted_ja "msgstr \"あ \\\"b\\\" \\\\ c; [d] %1\\t\"\n")
set(continued_ja "msgstr \"\"\n\"一\\n\"\n\"二\\n\"\n")
set(count_ja "msgstr[0] \"%1 個\"\n")
set(po "${japanese}${quoted}${quoted_ja}${continued}${continued_ja}${count}${count_ja}")

# Runs the generator; sets ok, out (its messages) and header (what it wrote).
function(generate name pot po)
  file(WRITE ${WORK}/${name}/zq.pot "${pot}")
  file(WRITE ${WORK}/${name}/ja.po "${po}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DZQ_SOURCE_DIR=${ZQ_SOURCE_DIR} -DPOT=${WORK}/${name}/zq.pot
    -DPO=${WORK}/${name}/ja.po -DHEADER=${WORK}/${name}/include/po/texts.hpp -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(header "")
  if(EXISTS ${WORK}/${name}/include/po/texts.hpp)
    file(READ ${WORK}/${name}/include/po/texts.hpp header)
  endif()
  if(failed)
    set(ok FALSE PARENT_SCOPE)
  else()
    set(ok TRUE PARENT_SCOPE)
  endif()
  string(REGEX REPLACE "[ \n]+" " " out "${out}")  # CMake wraps its messages
  set(out "${out}" PARENT_SCOPE)
  set(header "${header}" PARENT_SCOPE)
endfunction()

function(fail why)
  message(SEND_ERROR "${why}")
  math(EXPR n "${failures} + 1")
  set(failures ${n} PARENT_SCOPE)
endfunction()

# A text as the header writes it: every byte as \xNN.
function(literal text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()
function(cp932_literal text out)
  file(WRITE ${WORK}/text.utf8 "${text}")
  execute_process(COMMAND iconv -f UTF-8 -t CP932 INPUT_FILE ${WORK}/text.utf8 OUTPUT_FILE ${WORK}/text.cp932)
  file(READ ${WORK}/text.cp932 hex HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()

generate(good "${pot}" "${po}")
if(NOT ok)
  fail("good catalogs refused: ${out}")
endif()
literal("a \"b\" \\ c; [d] %1\t" q_en)
cp932_literal("あ \"b\" \\ c; [d] %1\t" q_ja)
literal("first line\nsecond; line\n" c_en)
cp932_literal("一\n二\n" c_ja)
literal("%1 thing" n_en)
literal("%1 things" n_plural)
cp932_literal("%1 個" n_ja)
foreach(want "enum class Msg : std::uint8_t {\n    quoted,\n    continued,\n    count,\n};"
             "{${q_en}, nullptr, ${q_ja}}" "{${c_en}, nullptr, ${c_ja}}" "{${n_en}, ${n_plural}, ${n_ja}}")
  string(FIND "${header}" "${want}" at)
  if(at EQUAL -1)
    fail("the header lacks ${want}")
  endif()
endforeach()

# name | the Japanese catalog | the template | the line that the generator must write
string(REPLACE "${count}${count_ja}" "" lacking "${po}")
string(REPLACE "#. a note\n" "#, fuzzy\n" fuzzy "${po}")
string(REPLACE "%1 thing\"" "%1 item\"" other "${po}")
string(REPLACE "一" "😀" emoji "${po}")
string(REPLACE "msgctxt \"prog.count\"\n" "" nameless "${po}")
string(REPLACE "nplurals=1; plural=0;" "nplurals=2; plural=(n != 1);" two_forms "${po}")
string(REPLACE "${count_ja}" "${count_ja}msgstr[1] \"%1 個\"\n" two_texts "${po}")
string(REPLACE "prog.quoted" "Prog.quoted" badname "${po}")
foreach(case "lacking|prog.count is missing" "fuzzy|prog.quoted is marked fuzzy"
             "other|prog.count translates another English text" "emoji|prog.continued \\(ja\\) holds a character that CP932 lacks"
             "nameless|an entry without msgctxt" "two_forms|Japanese has one plural form"
             "two_texts|prog.count needs one Japanese text" "badname|is not PROGRAM.NAME")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 why)
  generate(${name} "${pot}" "${${name}}")
  if(ok)
    fail("${name}: the generator took the catalog")
  elseif(NOT out MATCHES "${why}")
    fail("${name}: the generator said: ${out}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
message(STATUS "the generator: every case as expected")
