#!/usr/bin/env bash
# Makes the stand-in's key material in the folder given: test CA, server certificate for
# 127.0.0.1 and localhost, RSA signing key pair, API key and signing value.
set -euo pipefail
OPENSSL=${OPENSSL:-openssl}
out=$1
mkdir -p "$out"
cd "$out"
# Keys are made once per build folder: data folders installed with them must stay valid.
files=(cacert.pem server-cert.pem server-key.pem signing-key.pem signing-pub.pem secrets.txt)
have=0
for f in "${files[@]}"; do [ -s "$f" ] && have=$((have + 1)); done
if [ "$have" -eq "${#files[@]}" ]; then
  touch "${files[@]}"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$OPENSSL" req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Tolva Stand-in Test CA" \
  -keyout "$tmp/ca-key.pem" -out "$tmp/cacert.pem" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
"$OPENSSL" req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
  -keyout "$tmp/server-key.pem" -out "$tmp/server.csr" 2>/dev/null
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=digitalSignature,keyEncipherment" \
  "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1,DNS:localhost" > "$tmp/ext.cnf"
"$OPENSSL" x509 -req -in "$tmp/server.csr" -CA "$tmp/cacert.pem" -CAkey "$tmp/ca-key.pem" \
  -CAcreateserial -days 3650 -extfile "$tmp/ext.cnf" -out "$tmp/server-cert.pem" 2>/dev/null
"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$tmp/signing-key.pem" 2>/dev/null
"$OPENSSL" pkey -in "$tmp/signing-key.pem" -pubout -out "$tmp/signing-pub.pem"

# API key: 24 lower-case hex characters; signing value: 8 ASCII letters.
api=$("$OPENSSL" rand -hex 12)
sigval=$("$OPENSSL" rand -hex 8 | tr '0-9a-f' 'A-Za-p' | cut -c1-8)
printf 'api_key=%s\nsigning_value=%s\n' "$api" "$sigval" > "$tmp/secrets.txt"

chmod 600 "$tmp"/*key*.pem "$tmp/secrets.txt"
for f in cacert.pem server-cert.pem server-key.pem signing-key.pem signing-pub.pem secrets.txt; do
  mv "$tmp/$f" "$out/$f"
done
