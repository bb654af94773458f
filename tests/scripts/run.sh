#!/usr/bin/env bash
# Runs one play script headless with a fresh persistent-data folder: run.sh VESK ASSETS SCRIPT
set -euo pipefail
vesk="$1" assets="$2" script="$3"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
exec "$vesk" --headless --assets "$assets" --data "$data" --script "$script"
