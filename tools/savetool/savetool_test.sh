#!/usr/bin/env bash
# The save tool's commands on real files: output, changes and refusals.
set -uo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_status() { local want=$1; shift; "$@" >"$dir/out" 2>"$dir/err"; local got=$?; [[ $got == "$want" ]] || fail "$* exited $got, not $want: $(cat "$dir/err")"; }

f=$dir/store.bin
expect_status 0 "$tool" kv set "$f" int 7 1
[[ $(stat -c %s "$f") == 256 ]] || fail "a one-int store is 256 bytes"
[[ $(head -c 8 "$f" | od -An -tx1 | tr -d ' \n') == 0100010000000700 ]] || fail "the example bytes"
expect_status 0 "$tool" kv set "$f" string 3 "héllo"
expect_status 0 "$tool" kv set "$f" vector3 3 1.5,-2,0
expect_status 0 "$tool" kv set "$f" ulong 1 18446744073709551615
expect_status 0 "$tool" kv dump "$f"
grep -q '"value": "héllo"' "$dir/out" || fail "dump shows the text"
grep -q '18446744073709551615' "$dir/out" || fail "dump shows the ulong"
expect_status 0 "$tool" kv delete "$f" int 7
expect_status 0 "$tool" kv dump "$f"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); s={x["type"]:x for x in d["sections"]}; assert len(d["sections"])==8 and s["int"]["count"]==0 and s["vector3"]["entries"][0]["value"]==[1.5,-2,0]' "$dir/out" || fail "dump structure"

expect_status 2 "$tool" kv set "$f" int 70000 1
expect_status 2 "$tool" kv set "$f" int 1 12x
expect_status 2 "$tool" kv set "$f" short 1 1
expect_status 2 "$tool" kv set "$f" vector3 1 1,2
expect_status 1 "$tool" kv dump "$dir/absent.bin"
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x09ab' > "$dir/bad.bin"
expect_status 1 "$tool" kv dump "$dir/bad.bin"
grep -q damaged "$dir/err" || fail "a damaged file is named"
expect_status 1 "$tool" kv set "$dir/bad.bin" int 1 1
[[ $(stat -c %s "$dir/bad.bin") == 17 ]] || fail "a damaged file is left untouched"

# Anything that is not one whole store file is refused by every command, in one line, untouched.
good=$dir/good.bin
expect_status 0 "$tool" kv set "$good" int 7 1
expect_status 0 "$tool" kv set "$good" string 2 "kept"
head -c 10 "$good" > "$dir/short.bin"
printf '{"ints": {"PlayerMoney": 5}, "floats": {}, "strings": {}}\n' > "$dir/prefs.json"
head -c 3000 /dev/urandom > "$dir/random.bin"
{ cat "$good"; printf 'x'; } > "$dir/trailing.bin"
mkfifo "$dir/fifo.bin"
for case in short prefs.json random trailing fifo; do
  c=$dir/$case; [[ $case == *.json ]] || c=$c.bin
  [[ -p $c ]] || sum=$(md5sum < "$c")
  for cmd in "kv set $c int 9 1" "kv delete $c int 7" "kv dump $c"; do
    # shellcheck disable=SC2086
    expect_status 1 timeout 5 "$tool" $cmd
    [[ $(wc -l < "$dir/err") == 1 ]] || fail "$cmd: one line, not: $(cat "$dir/err")"
  done
  [[ -p $c ]] || [[ $(md5sum < "$c") == "$sum" ]] || fail "$case was changed"
done

p=$dir/prefs
expect_status 0 "$tool" prefs set --data-dir "$p" PlayerMoney int 250
expect_status 0 "$tool" prefs set --data-dir "$p" MELEE_PRICE float 0.1
expect_status 0 "$tool" prefs set --data-dir "$p" unitlist string '{"container":[]}'
expect_status 0 "$tool" prefs get --data-dir "$p" PlayerMoney
[[ $(cat "$dir/out") == 250 ]] || fail "prefs get"
expect_status 0 "$tool" prefs get --data-dir "$p" unitlist
[[ $(cat "$dir/out") == '{"container":[]}' ]] || fail "prefs get text"
expect_status 0 "$tool" prefs delete --data-dir "$p" PlayerMoney
expect_status 1 "$tool" prefs get --data-dir "$p" PlayerMoney
expect_status 0 "$tool" prefs dump --data-dir "$p"
grep -q MELEE_PRICE "$dir/out" || fail "prefs dump"
echo '{"ints": {' > "$p/prefs.json"
expect_status 1 "$tool" prefs dump --data-dir "$p"
[[ -f "$p/prefs.json" ]] || fail "the tool leaves a damaged preferences file where it is"
expect_status 2 "$tool" prefs frobnicate --data-dir "$p"
expect_status 2 "$tool"
echo ok
