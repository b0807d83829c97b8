# Sourced by scripts/test and the checks under tests/.
#
# skipped WHAT WHY: says on stdout that WHAT (a check, or a part of one) was
# not run and why, as "WHAT: skipped: WHY". When MARROW_SKIPS names a file
# (scripts/test sets it), the same line is added to that file too, so that
# scripts/test can list every skip before its last line.
skipped() {
  local line="$1: skipped: $2"
  printf '%s\n' "$line"
  if [ -n "${MARROW_SKIPS:-}" ]; then
    printf '%s\n' "$line" >>"$MARROW_SKIPS"
  fi
}
