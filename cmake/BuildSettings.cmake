# Build settings: addresses of the generation server, the account site and the web pages,
# the support mail account and the exempt accounts. Read from settings.json at configure
# time; an uncommitted settings.local.json overrides any of its keys. Secrets (the support
# mail's password) are never built in: the program reads them from settings.local.json or
# the environment at run time.

set(TOLVEX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/settings.json ${CMAKE_SOURCE_DIR}/settings.local.json)

file(READ ${CMAKE_SOURCE_DIR}/settings.json TOLVEX_SETTINGS)
set(TOLVEX_LOCAL_SETTINGS "{}")
if(EXISTS ${CMAKE_SOURCE_DIR}/settings.local.json)
  file(READ ${CMAKE_SOURCE_DIR}/settings.local.json TOLVEX_LOCAL_SETTINGS)
endif()

# Escape a value for a C++ raw UTF-8 string literal.
function(tolvex_setting out)
  set(path ${ARGN})
  string(JSON v ERROR_VARIABLE err GET "${TOLVEX_LOCAL_SETTINGS}" ${path})
  if(err)
    string(JSON v ERROR_VARIABLE err GET "${TOLVEX_SETTINGS}" ${path})
    if(err)
      set(v "")
    endif()
  endif()
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

tolvex_setting(S_BASE_URL base_url)
tolvex_setting(S_ACCOUNT_BASE_URL account_base_url)
tolvex_setting(S_SPEECH_API_URL speech_api_url)
tolvex_setting(S_PLANTUML plantuml_server)
tolvex_setting(S_SUPPORT_CONTACT support_contact)
tolvex_setting(S_PAGE_HOME pages home)
tolvex_setting(S_PAGE_SIGNUP pages signup)
tolvex_setting(S_PAGE_RESET pages password_reset)
tolvex_setting(S_PAGE_DOWNLOAD pages download)
tolvex_setting(S_PAGE_MANUAL pages manual)
tolvex_setting(S_PAGE_IMAGE_MANUAL pages image_manual)
tolvex_setting(S_SMTP_HOST smtp_host)
tolvex_setting(S_SMTP_PORT smtp_port)
tolvex_setting(S_SMTP_USER smtp_user)
tolvex_setting(S_SMTP_RECIPIENT smtp_recipient)
tolvex_setting(S_TAGGER_DIR tagger_model_dir)
tolvex_setting(S_WORDNET_DIR wordnet_dir)

# the exempt accounts: a JSON array of names
set(S_EXEMPT "")
string(JSON n ERROR_VARIABLE err LENGTH "${TOLVEX_LOCAL_SETTINGS}" word_limit_exempt_accounts)
set(src "${TOLVEX_LOCAL_SETTINGS}")
if(err)
  string(JSON n ERROR_VARIABLE err LENGTH "${TOLVEX_SETTINGS}" word_limit_exempt_accounts)
  set(src "${TOLVEX_SETTINGS}")
endif()
if(NOT err AND n GREATER 0)
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${src}" word_limit_exempt_accounts ${i})
    string(APPEND S_EXEMPT "R\"tvx(${name})tvx\", ")
  endforeach()
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${TOLVEX_GENERATED_DIR}/build_settings.h @ONLY)
