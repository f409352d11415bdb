#!/usr/bin/env bash
# Which OpenGL each Windows end-to-end test ran on, from a CTest log
# (Testing/Temporary/LastTest.log): About's renderer line as the test read
# it and the pixel format given for the program's descriptor, one line each,
# under the test's name (and the display case, for the depth test).
#   tests/e2e/opengl_summary.sh LOG
set -euo pipefail
awk '
/^[0-9]+\/[0-9]+ Test: / { test = $3; place = test; next }
/^# [0-9]+-bit display, [a-z]+ OpenGL$/ { place = test ", " $2 " " $4 " OpenGL"; next }
/pixel format for the program.s descriptor:/ { sub(/^.*descriptor: /, ""); print place ": pixel format: " $0; next }
/renderer line names this test.s OpenGL|the OpenGL lines are empty/ { sub(/^ *(ok|FAIL) +- /, ""); print place ": " $0 }
' "$1"
