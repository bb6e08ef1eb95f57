#!/usr/bin/env bash
# The screenshot gallery: runs the game in its window under Xvfb, drives it through the control
# console and writes one PNG per scene and state into DIR (default build/screenshots):
#   scripts/screenshots.sh [DIR]
# SKYLINE (default build/app/skyline) names the program; SIZE (default 1280x720) the window;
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
# The outside services answer on the calling thread, as in the bot's runs. On their worker
# thread a notice (the remote values fetched, the consent form up) lands a varying number of
# frames later on a loaded machine, so a picture could miss its state and a request that needs
# it (answering the consent form) could be refused.
export SKYLINE_SANDBOX_THREADS=inline

# Requests go to the game one per line; each session's answers are kept beside the pictures,
# so a state that did not come about shows in the log as well as in the picture. A refused
# request (a button that cannot be pressed, an object that is not there) fails the session;
# only requests sent with the id "maybe" may be refused.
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
  printf '%s\n' "${requests[@]}" | xvfb-run -a -s "-screen 0 ${size}x24" "$skyline" --control --seed 7 --window "$size" "$@" \
    >"$out/$name.log" 2>"$work/$name.err" || { echo "screenshots: session $name failed" >&2; tail -20 "$work/$name.err" >&2; exit 1; }
  if grep '"ok":false' "$out/$name.log" | grep -vq '"id":"maybe"'; then
    echo "screenshots: session $name: a request was refused, so a picture may not show its state:" >&2
    grep '"ok":false' "$out/$name.log" | grep -v '"id":"maybe"' >&2
    exit 1
  fi
  requests=()
}
# Full-screen ads stay up until closed, so each step that may show one closes it.
noad() { ads '"close":true,"id":"maybe"'; }

# A returning player's start: consent given on an earlier run, the title card before the
# app-open ad.
req '{"op":"settings","set":{"sandbox.consent.answer":"accept","sandbox.ads.closeDelaySeconds":0.5}}'
session settings --headless
run 0.3;  shot 01-splash
session splash

# The first run: consent asked and held, the menus, levels one to three with their panels (the
# third ends on the rating dialog, as the remote settings name it) and every ad kind.
req '{"op":"settings","set":{"sandbox.consent.answer":"wait"}}'
req '{"op":"sandbox","service":"consent","reset":true}'
session settings --headless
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
# The same view on the low preset: no shadows, the fog and the far plane pulled in.
req '{"op":"quality","level":0}'
run 0.05; shot 10-level-low-quality
req '{"op":"quality","level":1}'
click HUD/HudCanvas/Hud/Pause
run 0.4;  shot 11-pause
click HUD/HudCanvas/PausePanel/Resume
# The help button opens once the level's first hint has had its four seconds.
run 3
click HUD/HudCanvas/Hud/Info
run 0.6;  shot 12-help
run 4
call Missions ActivityManager CurrentActivityFailed
run 1.5;  noad; run 0.3; shot 13-level-failed
click HUD/HudCanvas/LevelFailPanel/Restart
run 6
click HUD/HudCanvas/ObjectivePanel/Accept
run 0.5
call Missions ActivityManager CurrentActivityComplete
run 2.5;  noad; run 0.3; shot 14-level-complete
click HUD/HudCanvas/LevelCompletePanel/DoubleReward
run 1.5;  shot 15-ad-rewarded
noad
run 0.5
for level in 2 3; do
  click HUD/HudCanvas/LevelCompletePanel/Next
  run 6
  click HUD/HudCanvas/ObjectivePanel/Accept
  run 0.5
  call Missions ActivityManager CurrentActivityComplete
  run 1
done
# Level three is the review level: its completion asks for a rating first.
click Vantora/RateUsDialog/LandscapeDialog/Stars/Star4
run 0.3;  shot 16-rating
click Vantora/RateUsDialog/LandscapeDialog/NotNowBtn
run 0.5
ads '"format":"banner","fill":"fill"'
call Vantora AddsCalling ShowBanner
run 2;    shot 17-ad-banner
session flow

# Levels of the city at their most lively moments, each started at its level as the level
# selection would: the hero put where the action is, as a player gets there by running.
level() {  # INDEX
  req "{\"op\":\"settings\",\"set\":{\"Activity\":$1}}"
  run 4
  click HUD/HudCanvas/ObjectivePanel/Accept
  run 0.5
}
teleport() { call PlayerManager PlayerManager SetPosition "\"$1\""; }
camera() { req "{\"op\":\"set\",\"path\":\"HeroCamera\",\"component\":\"OrbitCameraRig\",\"field\":\"$1\",\"value\":$2}"; }

# A street fight: the three thugs of level five close in while the hero punches.
level 4
teleport Missions/Mission4/Thugs/Street
camera pitch 20
run 2.2
req '{"op":"key","key":"Mouse0","action":"tap"}'
run 0.3;  shot 18-fight
session fight --scene GamePlay

# Level seven's ambush under its countdown, a thug's blow just landed: the damage arrow reads
# clear of the countdown panel.
level 6
run 2.4;  shot 23-ambush
session ambush --scene GamePlay

# Level seven's start facing the tower: the rooftop edge the zip would take is far above the
# view, so the aim cursor pins to the top border with the markers pinned there, and the zip
# button stays bright.
level 6
camera yaw 0
camera pitch 0
run 0.3;  shot 24-zip-cursor-pinned
session zip --scene GamePlay

# On the roof where level six's swing begins, the city around it.
level 5
teleport Missions/Mission5/RoofStart
run 1
camera pitch 10
run 2.5;  shot 20-rooftop
session rooftop --scene GamePlay

# At the wheel: level four's car, driven off across the plaza.
level 3
call ParkedCar/ActionPoint SwitchToCar SwitchPlayer
run 1.5
req '{"op":"axis","name":"Vertical","value":1}'
run 3;    shot 21-car
session car --scene GamePlay

# The test district, where the hero's moves are tried out; then up the climb tower's wall.
run 1.5;  shot 19-test-district
req '{"op":"axis","name":"Vertical","value":1}'
run 3.2;  shot 22-climb
session district --scene TestDistrict

echo "screenshots: $(ls "$out"/*.png | wc -l) pictures in $out"
