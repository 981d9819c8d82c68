#!/usr/bin/env bash
# Makes docs/ltas-example.png, the README's picture of vorlena-ltas, from the
# command built in build/ (scripts/build.sh first): Praat (Debian package
# praat) sings two vowels "ah" through the same vocal tract but the last
# three formants, a spoken one (me.wav, 130 Hz, formants spread at 2.5, 3.5
# and 4.5 kHz) and a sung one with vibrato whose formants cluster at 2.7, 3.0
# and 3.3 kHz into a singer's formant (teacher.wav, 220 Hz).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/vowels.praat" <<'PRAAT'
procedure vowel: .f0, .vibrato, .f3, .f4, .f5, .bandwidth, .out$
    Create PitchTier: "f0", 0, 4
    for .i from 0 to 400
        Add point: .i / 100, .f0 * (1 + .vibrato * sin(2 * pi * 5.5 * .i / 100))
    endfor
    To PointProcess
    To Sound (phonation): 44100, 1, 0.05, 0.7, 0.03, 3, 4
    Formula: "self + randomGauss(0, 0.01)"
    Filter with one formant (in-place): 750, 90
    Filter with one formant (in-place): 1150, 110
    Filter with one formant (in-place): .f3, .bandwidth
    Filter with one formant (in-place): .f4, .bandwidth
    Filter with one formant (in-place): .f5, .bandwidth
    Scale peak: 0.6
    Save as WAV file: .out$
endproc
@vowel: 130, 0.003, 2500, 3500, 4500, 160, "me.wav"
@vowel: 220, 0.02, 2700, 3000, 3300, 90, "teacher.wav"
PRAAT
(cd "$work" && HOME="$work" praat --run vowels.praat)
out=$PWD/docs/ltas-example.png
(cd "$work" && "$OLDPWD/build/Ltas/vorlena-ltas" --png "$out" --measures - me.wav teacher.wav)
echo "docs/ltas-example.png"
