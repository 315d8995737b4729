# Shared helpers: every library globs its own folders so that adding a source file
# never means editing a list somebody else is editing too.

set(QV_PCH_HEADERS
  <QtCore/QtCore>
  <QtGui/QtGui>
  <QtWidgets/QtWidgets>
  <QtSql/QtSql>
  <vector>
  <memory>
  <functional>
  <optional>
)

# The Qt precompiled header, built once in qvplatform and reused by every other target.
# Off by QV_USE_PCH=OFF: without it ccache can share objects between separate checkouts.
function(qv_pch target)
  if(NOT QV_USE_PCH)
    return()
  endif()
  if(target STREQUAL "qvplatform")
    target_precompile_headers(qvplatform PRIVATE ${QV_PCH_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM qvplatform)
  endif()
endfunction()

# A test program: the Qt precompiled header where QV_USE_PCH is on, else <QTest> alone where
# QV_TEST_PCH is (built once, with the first test program, and reused by the others).
function(qv_test_pch target)
  if(QV_USE_PCH)
    qv_pch(${target})
  elseif(QV_TEST_PCH)
    get_property(owner GLOBAL PROPERTY QV_TEST_PCH_OWNER)
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${target} PRIVATE <QTest>)
      set_property(GLOBAL PROPERTY QV_TEST_PCH_OWNER ${target})
    endif()
  endif()
endfunction()

function(qv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Object files a source tree contributes, minus the files the exclusion regex names.
function(qv_glob out)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS" ${ARGN})
  set(files)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
