#!/usr/bin/env bash
# Runs scripts/check-layers on small trees, one include each, and holds its
# answer against the one expected: a layer reached through angle brackets or
# through ".." must fail as surely as one named in quotes.
#   tst_CheckLayers.sh <path of check-layers>
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file, include line, expected exit status (0 passes, 1 fails)
cases=(
    "core/A.cpp|#include \"platform/P.h\"|0"
    "core/A.cpp|#include <platform/P.h>|0"
    "core/A.cpp|#include <sys/socket.h>|0"
    "core/A.cpp|#include \"chat/frmChat.h\"|1"
    "core/A.cpp|#include <chat/frmChat.h>|1"
    "core/A.cpp|#  include   <chat/frmChat.h>|1"
    "core/A.cpp|#include \"../chat/frmChat.h\"|1"
    "core/A.cpp|#include <../chat/frmChat.h>|1"
    "core/A.cpp|#include \"../core/Own.h\"|1"
    "chat/sub/A.cpp|#include \"../../core/Own.h\"|1"
    "transfer/A.cpp|#include \"records/R.h\"|0"
    "transfer/records/R.cpp|#include <transfer/frmReceive.h>|1"
    "chat/A.cpp|#include \"transfer/frmReceive.h\"|1"
    "chat/A.cpp|#include \"transfer/Beside.h\"|0"
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$row"
    tree="$work/tree"
    rm -rf "$tree"
    for folder in platform core settings widgets mainwindow chat reminders transfer groupchat voice \
        OutboxExe Greetings app; do
        mkdir -p "$tree/$folder"
    done
    mkdir -p "$tree/transfer/records" "$tree/chat/transfer"
    touch "$tree/platform/P.h" "$tree/core/Own.h" "$tree/chat/frmChat.h" \
        "$tree/transfer/frmReceive.h" "$tree/transfer/records/R.h" "$tree/chat/transfer/Beside.h"
    mkdir -p "$tree/$(dirname "$file")"
    printf '// a source\n%s\n' "$line" >"$tree/$file"
    output=$("$check" "$tree" 2>&1)
    status=$?
    # A failure names the file and the line of the include.
    if [ "$status" -ne "$expected" ] || { [ "$expected" -eq 1 ] && [[ "$output" != *"$file:2:"* ]]; }; then
        echo "FAIL: $file with '$line': exit $status, expected $expected"
        echo "$output"
        failures=$((failures + 1))
    fi
done
echo "$((${#cases[@]} - failures)) of ${#cases[@]} rows as expected"
[ "$failures" -eq 0 ]
