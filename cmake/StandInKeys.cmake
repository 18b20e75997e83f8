# Build-time key material of the stand-in print service: a test CA with a server certificate
# for 127.0.0.1/localhost, an RSA signing key pair and the stand-in's API key and signing
# value. Everything is made once per build folder by the openssl command-line tool; nothing of
# it is committed. Consumers add_dependencies(<target> pgx_standin_keys) and include
# ${PGX_STANDIN_KEYS_DIR}/pgx_standin_keys.h (target pgx_standin_keys_header links it).
include_guard(GLOBAL)

set(PGX_STANDIN_KEYS_DIR ${PROJECT_BINARY_DIR}/standin-keys CACHE INTERNAL "")
set(_k ${PGX_STANDIN_KEYS_DIR})
set(PGX_STANDIN_CA_CERT ${_k}/cacert.pem CACHE INTERNAL "")
set(PGX_STANDIN_SERVER_CERT ${_k}/server-cert.pem CACHE INTERNAL "")
set(PGX_STANDIN_SERVER_KEY ${_k}/server-key.pem CACHE INTERNAL "")
set(PGX_STANDIN_SIGNING_KEY ${_k}/signing-key.pem CACHE INTERNAL "")
set(PGX_STANDIN_SIGNING_PUB ${_k}/signing-pub.pem CACHE INTERNAL "")
set(PGX_STANDIN_SECRETS ${_k}/secrets.txt CACHE INTERNAL "")

find_program(OPENSSL_CLI openssl REQUIRED)
add_custom_command(
  OUTPUT ${PGX_STANDIN_CA_CERT} ${PGX_STANDIN_SERVER_CERT} ${PGX_STANDIN_SERVER_KEY}
         ${PGX_STANDIN_SIGNING_KEY} ${PGX_STANDIN_SIGNING_PUB} ${PGX_STANDIN_SECRETS}
  COMMAND ${CMAKE_COMMAND} -E env OPENSSL=${OPENSSL_CLI}
          bash ${PROJECT_SOURCE_DIR}/tools/print-service/scripts/make-keys.sh ${_k}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/print-service/scripts/make-keys.sh
  COMMENT "Making the stand-in's test CA, server certificate and signing keys"
  VERBATIM)
add_custom_command(
  OUTPUT ${_k}/include/pgx_standin_keys.h
  COMMAND ${CMAKE_COMMAND} -DKEYS_DIR=${_k} -DOUT=${_k}/include/pgx_standin_keys.h
          -P ${PROJECT_SOURCE_DIR}/tools/print-service/scripts/keys-header.cmake
  DEPENDS ${PGX_STANDIN_SIGNING_PUB} ${PGX_STANDIN_SECRETS}
          ${PROJECT_SOURCE_DIR}/tools/print-service/scripts/keys-header.cmake
  COMMENT "Generating pgx_standin_keys.h"
  VERBATIM)
add_custom_target(pgx_standin_keys ALL DEPENDS
  ${PGX_STANDIN_CA_CERT} ${PGX_STANDIN_SERVER_CERT} ${PGX_STANDIN_SERVER_KEY}
  ${PGX_STANDIN_SIGNING_KEY} ${PGX_STANDIN_SIGNING_PUB} ${PGX_STANDIN_SECRETS}
  ${_k}/include/pgx_standin_keys.h)

# Header-only access to the generated defaults (public key, API key, signing value).
file(MAKE_DIRECTORY ${_k}/include)
add_library(pgx_standin_keys_header INTERFACE)
target_include_directories(pgx_standin_keys_header INTERFACE ${_k}/include)
add_dependencies(pgx_standin_keys_header pgx_standin_keys)
