# Installs beside the program the DLLs that `executables` and `modules`
# import, and theirs in turn, found in `dll_folders`; the DLLs that Windows
# itself provides (`system_folder` holds Wine's build of each) stay out, and
# a DLL found in neither place stops the install. Included at install time
# by packaging/CMakeLists.txt, which sets these variables and `link_folder`,
# `objdump` and `strip` (MinGW's).
#
# CMake looks each imported name up in lower case, as Windows finds DLLs
# whatever their case, but here the folders are on a file system that minds
# case (Qt's DLLs are Qt6Core.dll and the like): so the lookup goes through
# a folder of links named in lower case, and each DLL found is installed
# under its own name. (install(RUNTIME_DEPENDENCY_SET) could not find them.)
file(REMOVE_RECURSE "${link_folder}")
file(MAKE_DIRECTORY "${link_folder}")
foreach(folder IN LISTS dll_folders)
  file(GLOB dlls "${folder}/*.dll")
  foreach(dll IN LISTS dlls)
    cmake_path(GET dll FILENAME name)
    string(TOLOWER "${name}" name)
    # The first folder that has a DLL is where the program gets it from.
    if(NOT EXISTS "${link_folder}/${name}")
      file(CREATE_LINK "${dll}" "${link_folder}/${name}" SYMBOLIC)
    endif()
  endforeach()
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${objdump}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${executables}
  MODULES ${modules}
  DIRECTORIES "${link_folder}" "${system_folder}"
  # API sets, names that Windows itself maps to its own DLLs: no file has
  # them (Wine maps them inside its loader too).
  PRE_EXCLUDE_REGEXES "^api-ms-win-" "^ext-ms-win-"
  POST_EXCLUDE_REGEXES "^${system_folder}/"
  RESOLVED_DEPENDENCIES_VAR dlls
  UNRESOLVED_DEPENDENCIES_VAR missing
  CONFLICTING_DEPENDENCIES_PREFIX conflicting)
if(missing)
  message(FATAL_ERROR "No DLL named ${missing} in ${dll_folders}, nor among Windows' own in ${system_folder}")
endif()
# The lookup also searches the programs' own folder, which in a build holds
# copies of some of these DLLs for the tests: the one from `dll_folders`
# is taken.
foreach(name IN LISTS conflicting_FILENAMES)
  set(chosen "")
  foreach(candidate IN LISTS conflicting_${name})
    cmake_path(IS_PREFIX link_folder "${candidate}" NORMALIZE from_dll_folders)
    if(from_dll_folders)
      set(chosen "${candidate}")
    endif()
  endforeach()
  if(NOT chosen)
    message(FATAL_ERROR "${name} found in several places, none in ${dll_folders}: ${conflicting_${name}}")
  endif()
  list(APPEND dlls "${chosen}")
endforeach()

foreach(dll IN LISTS dlls)
  file(REAL_PATH "${dll}" file)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}" TYPE SHARED_LIBRARY FILES "${file}")
endforeach()

# These DLLs and Qt's plugins come unstripped (Debian's libstdc++ DLL alone
# carries 20 MB of debug symbols): stripped as the install strips.
if(CMAKE_INSTALL_DO_STRIP)
  file(GLOB_RECURSE installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
  execute_process(COMMAND "${strip}" --strip-unneeded ${installed} COMMAND_ERROR_IS_FATAL ANY)
endif()
