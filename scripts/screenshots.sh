#!/usr/bin/env bash
# The screenshot gallery: runs the game in its window under Xvfb, drives it through the control
# console and writes one PNG per scene and state into DIR (default build/screenshots):
#   scripts/screenshots.sh [DIR]
# SKYLINE (default build/app/skyline) names the program; SIZE (default 1280x720) the screen;
# DT (default 1/60) the frame step, which a quick check may raise to draw fewer frames.
# Look at every picture before you ship a change to how the game looks or reads.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
skyline=$(realpath -m "${SKYLINE:-build/app/skyline}")
size=${SIZE:-1280x720}
[[ -x "$skyline" ]] || { echo "screenshots: $skyline is not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (package xvfb)" >&2; exit 1; }
mkdir -p "$out"
[[ -n "${SESSIONS:-}" ]] || rm -f "$out"/*.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SKYLINE_SETTINGS="$work/settings.db"

# Requests go to the game one per line; each session's answers are kept beside the pictures,
# so a state that did not come about shows in the log as well as in the picture.
requests=()
req() { requests+=("$1"); }
shot() { req "{\"op\":\"screenshot\",\"path\":\"$out/$1.png\"}"; }
dt=${DT:-0.0166667}
run() { req "{\"op\":\"run\",\"seconds\":$1,\"dt\":$dt}"; }
click() { req "{\"op\":\"click\",\"path\":\"$1\"}"; }
call() {
  if [[ $# -ge 4 ]]; then req "{\"op\":\"call\",\"path\":\"$1\",\"component\":\"$2\",\"method\":\"$3\",\"arg\":$4}"
  else req "{\"op\":\"call\",\"path\":\"$1\",\"component\":\"$2\",\"method\":\"$3\"}"; fi
}
ads() { req "{\"op\":\"sandbox\",\"service\":\"ads\",$1}"; }
only=${SESSIONS:-}  # e.g. SESSIONS="flow fight": run only those sessions
session() {  # NAME [skyline options...]
  local name=$1
  shift
  req '{"op":"quit"}'
  if [[ -n "$only" && " $only settings " != *" $name "* ]]; then requests=(); return; fi
  printf '%s\n' "${requests[@]}" | xvfb-run -a -s "-screen 0 ${size}x24" "$skyline" --control --seed 7 "$@" \
    >"$out/$name.log" 2>"$work/$name.err" || { echo "screenshots: session $name failed" >&2; tail -20 "$work/$name.err" >&2; exit 1; }
  requests=()
}

# The first run: consent asked and held, the menus, a level, its panels and every ad kind.
# Full-screen ads stay up until closed, so each step that may show one closes it.
req '{"op":"settings","set":{"sandbox.consent.answer":"wait","sandbox.ads.closeDelaySeconds":0.5}}'
req '{"op":"sandbox","service":"consent","reset":true}'
session settings --headless
noad() { ads '"close":true'; }
run 0.05; shot 01-splash
run 1.2;  shot 02-consent
req '{"op":"sandbox","service":"consent","respond":"accept"}'
run 5;    shot 03-ad-appopen
noad
run 3;    shot 04-menu
click MenuCanvas/Play
run 0.8;  shot 05-ad-interstitial
noad
# Shown once each: later pictures are of the game, not of ads.
ads '"format":"interstitial","fill":"nofill"'
ads '"format":"appopen","fill":"nofill"'
run 4.5;  shot 06-selection
click SelectionCanvas/Levels/Level1
noad
run 0.12; shot 07-loading
run 5
noad
run 0.3;  shot 08-level-start
click HUD/HudCanvas/ObjectivePanel/Accept
run 1.5;  shot 09-level
click HUD/HudCanvas/Hud/Pause
run 0.4;  shot 10-pause
click HUD/HudCanvas/PausePanel/Resume
click HUD/HudCanvas/Hud/Info  # the help button, once the objective is taken
run 0.6;  shot 11-instruction
run 4
call HUD UiManager LevelFailed
run 1.5;  noad; run 0.3; shot 12-level-failed
call HUD UiManager Restart
run 6
call HUD UiManager LevelComplete 150
run 2.5;  noad; run 0.3; shot 13-level-complete
click HUD/HudCanvas/LevelCompletePanel/DoubleReward
run 1.5;  shot 14-ad-rewarded
noad
run 0.5
call HUD UiManager RateUs
run 1;    shot 15-rating
ads '"format":"banner","fill":"fill"'
call Vantora AddsCalling ShowBanner
run 2;    shot 16-ad-banner
session flow

# A fight: the yard's two gunmen open fire as the hero closes in, shooting back.
run 2
req '{"op":"axis","name":"Vertical","value":1}'
run 1.2
req '{"op":"axis","name":"Vertical","value":0}'
req '{"op":"key","key":"LeftControl","action":"down"}'
run 0.6;  shot 17-fight
req '{"op":"key","key":"LeftControl","action":"up"}'
session fight --scene Yard

# The test district: the hero on foot, on a rooftop after a zip, and at the wheel.
run 1.5;  shot 18-test-district
req '{"op":"set","path":"HeroCamera","component":"OrbitCameraRig","field":"yaw","value":-32}'
req '{"op":"set","path":"HeroCamera","component":"OrbitCameraRig","field":"pitch","value":-20}'
run 0.5
req '{"op":"key","key":"P","action":"tap"}'
run 6.5
req '{"op":"key","key":"C","action":"tap"}'
run 1;    shot 19-rooftop
call PlayerManager PlayerManager SetPosition '"Spawn"'
run 1
call StreetCar/ActionPoint SwitchToCar SwitchPlayer
run 1.5
req '{"op":"axis","name":"Vertical","value":1}'
req '{"op":"axis","name":"Horizontal","value":0.4}'
run 1.5;  shot 20-car
session district --scene TestDistrict

echo "screenshots: $(ls "$out"/*.png | wc -l) pictures in $out"
