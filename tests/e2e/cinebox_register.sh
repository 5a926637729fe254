#!/usr/bin/env bash
# The media plug-in as the authoring host meets it: its class records, the registry its
# registration writes (against the golden dump), and the QuickTime version its scripting object
# reports for an old QuickTime with and without the host saying QuickTime is present.
set -u
modlet_host="$1"
library="$2"
golden="$3"
. "$(dirname "$0")/checks.sh"

records="$("$modlet_host" "$library" list)" || fail "list exited with $?"
[ "$(printf '%s\n' "$records" | wc -l)" -eq 22 ] || fail "list printed $(printf '%s\n' "$records" | wc -l) records, not 22"

"$modlet_host" "$library" register >"$work/registry.txt" || fail "register exited with $?"
diff -u "$golden" "$work/registry.txt" >"$work/diff" || { fail "registry differs from the golden dump"; head -40 "$work/diff"; }

version="$(QTML_QTIM_GESTALT=0x02500000 "$modlet_host" --value "the quicktimePresent=1" "$library" script QuickTimeVersion)"
[ "$version" = "2.12" ] || fail "QuickTime 2 with the host saying present: '$version', not 2.12"
version="$(QTML_QTIM_GESTALT=0x02500000 "$modlet_host" --value "the quicktimePresent=0" "$library" script QuickTimeVersion)"
[ "$version" = "0.0" ] || fail "QuickTime 2 with the host saying absent: '$version', not 0.0"
version="$("$modlet_host" "$library" script QuickTimeVersion)"
[ "$version" = "4.03" ] || fail "the default QuickTime: '$version', not 4.03"

finish "all cinebox registration checks passed"
