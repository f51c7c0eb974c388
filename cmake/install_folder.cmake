# The install folder: the files `device install` puts on the phone, laid out as they lie in the
# program's folder there ("%app_path%"). The target install_folder builds all of it.
#
# To add files, write them under PARVELA_INSTALL_DIR with a custom command (or a POST_BUILD step
# of the target that makes them) and hang them on the target, for example:
#   add_custom_command(TARGET Parvela POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy
#     $<TARGET_FILE:Parvela> ${PARVELA_INSTALL_DIR}/Parvela.exe)
#   add_dependencies(install_folder Parvela)
# or, for generated data, add_custom_command(OUTPUT ...) and parvela_install_outputs(NAME ...).
set(PARVELA_INSTALL_DIR ${CMAKE_BINARY_DIR}/install/Parvela)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_target(install_folder ALL)

# Builds the given outputs (of custom commands in this directory) as part of install_folder.
function(parvela_install_outputs name)
  add_custom_target(install_${name} DEPENDS ${ARGN})
  add_dependencies(install_folder install_${name})
endfunction()

# The smiley set, drawn by our own generator; names.txt is written last.
set(PARVELA_SMILES_DIR ${PARVELA_INSTALL_DIR}/smiles)
add_custom_command(
  OUTPUT ${PARVELA_SMILES_DIR}/names.txt
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_smileys.py ${PARVELA_SMILES_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_smileys.py
  COMMENT "Drawing the smiley set into ${PARVELA_SMILES_DIR}"
  VERBATIM)
parvela_install_outputs(smiles ${PARVELA_SMILES_DIR}/names.txt)

# The skins, compiled from skins/*.xml by our skin compiler, with their pictures, each checked
# against what the program binds (the splash skin against its one screen).
set(PARVELA_SKINS_DIR ${PARVELA_INSTALL_DIR}/skins/bin)
file(GLOB PARVELA_SKIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/skins/*.xml)
file(GLOB PARVELA_SKIN_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/skins/*.png)
set(PARVELA_SKIN_OUTPUTS)
foreach(source ${PARVELA_SKIN_SOURCES})
  get_filename_component(skin_name ${source} NAME_WE)
  set(skin_profile program)
  if(skin_name STREQUAL "splash")
    set(skin_profile splash)
  endif()
  add_custom_command(
    OUTPUT ${PARVELA_SKINS_DIR}/${skin_name}.skin
    COMMAND skinc --profile ${skin_profile} ${source} ${PARVELA_SKINS_DIR}
    DEPENDS skinc ${source} ${PARVELA_SKIN_PICTURES}
    COMMENT "Compiling the skin ${skin_name}"
    VERBATIM)
  list(APPEND PARVELA_SKIN_OUTPUTS ${PARVELA_SKINS_DIR}/${skin_name}.skin)
endforeach()
# The night skin: the default skin's source compiled again with the dark palette, its pictures
# drawn by the same generator in that palette, in skins/bin/night/ beside the default's.
set(PARVELA_NIGHT_ART_DIR ${CMAKE_BINARY_DIR}/night_art)
add_custom_command(
  OUTPUT ${PARVELA_NIGHT_ART_DIR}/button.png
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/draw_skin_art.py --palette ${PROJECT_SOURCE_DIR}/skins/night.palette
    ${PARVELA_NIGHT_ART_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/draw_skin_art.py ${PROJECT_SOURCE_DIR}/skins/night.palette
    ${PROJECT_SOURCE_DIR}/skins/default.palette
  COMMENT "Drawing the night skin's pictures"
  VERBATIM)
add_custom_command(
  OUTPUT ${PARVELA_SKINS_DIR}/night.skin
  COMMAND skinc --profile program --palette ${PROJECT_SOURCE_DIR}/skins/night.palette --pictures ${PARVELA_NIGHT_ART_DIR}
    --name night ${PROJECT_SOURCE_DIR}/skins/default.xml ${PARVELA_SKINS_DIR}
  DEPENDS skinc ${PROJECT_SOURCE_DIR}/skins/default.xml ${PROJECT_SOURCE_DIR}/skins/night.palette
    ${PARVELA_NIGHT_ART_DIR}/button.png
  COMMENT "Compiling the skin night"
  VERBATIM)
list(APPEND PARVELA_SKIN_OUTPUTS ${PARVELA_SKINS_DIR}/night.skin)
parvela_install_outputs(skins ${PARVELA_SKIN_OUTPUTS})

# The Start-menu shortcut, in the form of the phone's shell: the character count, '#', the quoted
# target. The installer points it at the folder it installs to.
add_custom_command(
  OUTPUT ${PARVELA_INSTALL_DIR}/Parvela.lnk
  COMMAND ${CMAKE_COMMAND} -DOUT=${PARVELA_INSTALL_DIR}/Parvela.lnk
    "-DTARGET=\\Program Files\\Quor\\Parvela\\Parvela.exe" -P ${PROJECT_SOURCE_DIR}/cmake/write_shortcut.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/write_shortcut.cmake
  COMMENT "Writing the shortcut ${PARVELA_INSTALL_DIR}/Parvela.lnk"
  VERBATIM)
parvela_install_outputs(shortcut ${PARVELA_INSTALL_DIR}/Parvela.lnk)

# The language files, "%app_path%/NAME.lng": english in 8-bit text, russian in UTF-16LE with its
# mark (8-bit files are read byte by byte). Their sources in languages/ are UTF-8.
set(PARVELA_LANGUAGE_OUTPUTS)
foreach(language english:--eight-bit russian:--utf16)
  string(REPLACE ":" ";" language ${language})
  list(GET language 0 language_name)
  list(GET language 1 language_mode)
  add_custom_command(
    OUTPUT ${PARVELA_INSTALL_DIR}/${language_name}.lng
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/write_language.py ${language_mode}
      ${PROJECT_SOURCE_DIR}/languages/${language_name}.lng ${PARVELA_INSTALL_DIR}/${language_name}.lng
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/write_language.py ${PROJECT_SOURCE_DIR}/languages/${language_name}.lng
    COMMENT "Writing the language file ${language_name}.lng"
    VERBATIM)
  list(APPEND PARVELA_LANGUAGE_OUTPUTS ${PARVELA_INSTALL_DIR}/${language_name}.lng)
endforeach()
parvela_install_outputs(languages ${PARVELA_LANGUAGE_OUTPUTS})

# The help pages, "%app_path%/help/" + the language's Help_link, copied from help/.
set(PARVELA_HELP_OUTPUTS)
foreach(page parvela.htm parvela_ru.htm)
  add_custom_command(
    OUTPUT ${PARVELA_INSTALL_DIR}/help/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/help/${page} ${PARVELA_INSTALL_DIR}/help/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/help/${page}
    COMMENT "Copying the help page ${page}"
    VERBATIM)
  list(APPEND PARVELA_HELP_OUTPUTS ${PARVELA_INSTALL_DIR}/help/${page})
endforeach()
parvela_install_outputs(help ${PARVELA_HELP_OUTPUTS})
