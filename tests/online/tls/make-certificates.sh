#!/usr/bin/env bash
# Makes the test-only certificates of this folder (run by hand; the results
# are committed). None is trusted by any system: each test that needs one
# trusted adds it to its own TLS configuration.
#   untrusted-test      self-signed for 127.0.0.1, trusted by nobody
#   test-authority      an authority the certificate tests trust
#   by-authority        signed by test-authority for 127.0.0.1
#   other-name          signed by test-authority for other.example.test only
#   unknown-authority   an authority no test trusts, and
#   by-unknown          signed by it for 127.0.0.1
# The keys of the two authorities are thrown away once they have signed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
days=36500

openssl req -x509 -newkey rsa:2048 -nodes -days "$days" -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
    -keyout untrusted-test.key -out untrusted-test.crt

authority() { # name, common name
    openssl req -x509 -newkey rsa:2048 -nodes -days "$days" -subj "/CN=$2" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$work/$1.key" -out "$1.crt"
}
signed() { # name, authority, subjectAltName
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$1.key" -out "$work/$1.csr"
    printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$3" \
        >"$work/$1.ext"
    openssl x509 -req -in "$work/$1.csr" -CA "$2.crt" -CAkey "$work/$2.key" -CAcreateserial \
        -CAserial "$work/$2.srl" -days "$days" -extfile "$work/$1.ext" -out "$1.crt"
}

authority test-authority "Test authority of the certificate tests"
authority unknown-authority "Authority no test trusts"
signed by-authority test-authority "IP:127.0.0.1"
signed other-name test-authority "DNS:other.example.test"
signed by-unknown unknown-authority "IP:127.0.0.1"
