#!/bin/sh
# Only src/platform/ may include the headers of one operating system: the
# rest of the code sees the platform through its interfaces.
# Usage: platform_headers_test.sh SOURCE_DIR
cd "$1/src" || exit 1
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys/[a-z_]+|unistd|fcntl|signal|dirent|spawn|poll|termios|pthread|pwd|grp|dlfcn|windows|winspool|io|direct|process|conio)\.h>' \
  --include='*.h' --include='*.cc' --include='*.in' . | grep -v '^\./platform/')
if [ -n "$found" ]; then
  echo "system headers outside src/platform/:" >&2
  echo "$found" >&2
  exit 1
fi
