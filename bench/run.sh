#!/usr/bin/env bash
# Compares the whole-process cost of "talvik 2.2" with the least a program
# can cost for the same job (floor.c) and with printf writing the same line,
# and the cost of --fit beside it.
#
#   bench/run.sh [runs]     runs per command for the wall time (default 2000)
#
# It fails when talvik 2.2 costs more than 1.06 times the floor in
# instructions, --fit 2.2 more than 2 times, a 12-bit or 14-bit --fit with maxout 255 and a gamma above
# 1 more than 2.5 times, --fit 2.2 0 65535 65535 65535 more than 80 times,
# or a 31-bit range more than 1.5 times the default 14-bit one; and when
# any of the slow inputs it searches for (gamma near 1, ranges and maxout
# near the 2^21 levels --fit follows, 16-bit tables where the exact search
# runs, tiny ranges) costs more than 400 million. The 12-bit and 14-bit
# tables with gamma at most 1, which the fit searches exactly, it reports.
# --check of the 16-bit --fit line must cost at most 80 times the floor,
# and each of its hard inputs (2^21 levels over 2^31 indices, fills that
# cross 0 or fall, a line cut into pieces by 9000 later entries) at most
# 400 million.
#
# Where musl-gcc is installed (musl-tools), it also builds talvik and the
# floor statically against musl, where no loader hides the tool's own
# instructions, and fails when talvik 2.2 costs more than 2.5 times that
# floor.
#
# Instruction counts come from callgrind and repeat exactly on a busy
# machine; wall times are interleaved in rounds so that drift hits all three.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-2000}
rounds=10
work="$root/build-bench"

cmake --fresh -S "$root" -B "$work" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work" --target talvik >/dev/null
cc -O2 -o "$work/floor" "$root/bench/floor.c" -lm

talvik="$work/talvik"
floor="$work/floor"
line=$("$talvik" 2.2)
if [ "$("$floor" 2.2)" != "$line" ]; then
	echo "bench: the floor program does not write the line of talvik 2.2" >&2
	exit 1
fi
commands=("$talvik 2.2" "$floor 2.2" "/usr/bin/printf %s $line")
names=(talvik floor printf)

instructions() {
	{ valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
		sed -n 's/.*Collected : //p'
}

peak_rss_kib() {
	/usr/bin/time -v "$@" 2>&1 >/dev/null |
		sed -n 's/.*Maximum resident set size (kbytes): //p'
}

median() {
	sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A ir rss wall
for i in 0 1 2; do
	# shellcheck disable=SC2086
	ir[$i]=$(instructions ${commands[$i]})
	# shellcheck disable=SC2086
	rss[$i]=$(peak_rss_kib ${commands[$i]})
done

# Each round times the three in turn, in a rotated order.
per_round=$(( (runs + rounds - 1) / rounds ))
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
for r in $(seq 0 $((rounds - 1))); do
	for k in 0 1 2; do
		i=$(( (r + k) % 3 ))
		hyperfine -N --style none --warmup 5 --runs "$per_round" \
			--export-csv "$csv" "${commands[$i]}" >/dev/null 2>&1
		median_s=$(awk -F, 'NR == 2 { print $5 }' "$csv")
		wall[$i]="${wall[$i]:-} $median_s"
	done
done
for i in 0 1 2; do
	wall[$i]=$(echo "${wall[$i]}" | tr ' ' '\n' | grep . | median)
done

declare -A fit
fit_args=("2.2" "2.2 0 2147483647 2147483647 255" "2.2 0 65535 65535 65535")
for i in 0 1 2; do
	# shellcheck disable=SC2086
	fit[$i]=$(instructions "$talvik" --fit ${fit_args[$i]})
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
us() { awk -v s="$1" 'BEGIN { printf "%.0f", s * 1e6 }'; }

echo "talvik 2.2, $runs timed runs per command in $rounds interleaved rounds"
printf '%-26s %12s %12s %12s\n' "" "${names[@]}"
printf '%-26s %12s %12s %12s\n' "instructions (callgrind)" "${ir[0]}" "${ir[1]}" "${ir[2]}"
printf '%-26s %12s %12s %12s\n' "wall time median (us)" "$(us "${wall[0]}")" "$(us "${wall[1]}")" "$(us "${wall[2]}")"
printf '%-26s %12s %12s %12s\n' "peak resident (KiB)" "${rss[0]}" "${rss[1]}" "${rss[2]}"
echo "talvik/floor: instructions $(ratio "${ir[0]}" "${ir[1]}"), wall time $(ratio "${wall[0]}" "${wall[1]}")"
echo "talvik/printf: instructions $(ratio "${ir[0]}" "${ir[2]}"), wall time $(ratio "${wall[0]}" "${wall[2]}")"

echo
printf '%-48s %12s\n' "instructions (callgrind)" ""
printf '%-48s %12s\n' "talvik 2.2" "${ir[0]}"
for i in 0 1 2; do
	printf '%-48s %12s\n' "talvik --fit ${fit_args[$i]}" "${fit[$i]}"
done
# The common tables: 12-bit and 14-bit with maxout 255.
common_worst=0
common_report=
for g in 0.3 0.45 0.7 0.9 0.99 1 1.2 1.8 2.2 4; do
	for m in 4095 16383; do
		n=$(instructions "$talvik" --fit "$g" 0 "$m" "$m" 255)
		common_report="$common_report $g/$m:$(ratio "$n" "${ir[1]}")"
		if awk -v g="$g" 'BEGIN { exit !(g > 1) }' && [ "$n" -gt "$common_worst" ]; then
			common_worst=$n
		fi
	done
done
echo "talvik --fit gamma 0 maxin maxin 255, gamma/maxin:instructions/floor:$common_report"
fit_common=$(ratio "$common_worst" "${ir[1]}")

fit_floor=$(ratio "${fit[0]}" "${ir[1]}")
fit_range=$(ratio "${fit[1]}" "${fit[0]}")
fit_16=$(ratio "${fit[2]}" "${ir[1]}")
echo "talvik --fit 2.2/floor: $fit_floor; 31-bit range/14-bit range: $fit_range; 16-bit/floor: $fit_16"

# The slow inputs: a grid of the hard places and seeded draws near them,
# timed, and the slowest counted exactly.
slow=()
for g in 1 1.0000001 0.9999999 1.001 0.999 1.005 1.01 0.99 1.05 0.95 1.2 2.2 0.45 0.1 5; do
	for levels in 2097151 2000000 1048575 65535; do
		for range in $levels $((levels + 1)) $((2 * levels)) $((1000 * levels)) 2147483647; do
			[ "$range" -gt 2147483647 ] && range=2147483647
			slow+=("$g 0 $range $range $levels" "$g 0 $levels $levels $range")
		done
	done
done
for g in 1 2.2 0.1 5; do
	slow+=("$g 0 1 1 2147483647" "$g 2147483645 2147483647 2147483647 2147483647")
done
# The exact search's largest tables, where a straight curve keeps its
# windows open, and the case that once cost 639 million.
for g in 1 0.9999 0.999 0.99 0.5 0.1; do
	slow+=("$g 0 65535 65535 65535" "$g 0 65535 65535 65533" "$g 0 131072 131072 65536")
done
slow+=("0.9999999950593317 0 44056816 44056816 2097151")
RANDOM=20261212
for _ in $(seq 40); do
	levels=$(( (RANDOM << 6 | RANDOM & 63) % 2097151 + 1 ))
	range=$(( levels * (1 + RANDOM % 3) ))
	slow+=("1.$(printf %04d $((RANDOM % 10000))) 0 $range $range $levels")
done
timed=$(mktemp)
TIMEFORMAT=%3U
for args in "${slow[@]}"; do
	# shellcheck disable=SC2086
	t=$({ time "$talvik" --fit $args >/dev/null 2>&1 || true; } 2>&1)
	echo "$t $args" >> "$timed"
done
worst_ir=0
worst_args=
while read -r _ args; do
	# shellcheck disable=SC2086
	n=$(instructions "$talvik" --fit $args)
	if [ "$n" -gt "$worst_ir" ]; then
		worst_ir=$n
		worst_args=$args
	fi
done < <(sort -rn "$timed" | head -4)
rm -f "$timed"
echo "the slowest of ${#slow[@]} hard inputs: talvik --fit $worst_args, $worst_ir instructions"

# --check: the 16-bit fitted line, and lines that make the measure work
# at every level of 2^21 over 2^31 indices.
check_line=$(mktemp)
trap 'rm -f "$csv" "$check_line"' EXIT
"$talvik" --fit 2.2 0 65535 65535 65535 > "$check_line"
check_16=$(instructions "$talvik" --check - 2.2 0 65535 65535 65535 < "$check_line")
check_16_ratio=$(ratio "$check_16" "${ir[1]}")
echo "talvik --check (the 16-bit --fit line)/floor: $check_16_ratio"
# The line [0]-2147483648-[2147483647]2147483647 cut by 9000 entries.
awk 'BEGIN { srand(20261212); printf "[0]-2147483648-[2147483647]2147483647";
	for (i = 0; i < 9000; i++) printf ",[%d]0", int(rand() * 2147483647) }' > "$check_line"
check_worst=0
check_worst_args=
for g in 1 0.45 2.2 0.1 5; do
	curve="$g 0 2147483647 2147483647 2097151"
	for checked in "[0]0-[2147483647]2097151" "[0]2097151-[2147483647]0" \
		"[0]-2147483648-[2147483647]2147483647" -; do
		# shellcheck disable=SC2086
		n=$(instructions "$talvik" --check "$checked" $curve < "$check_line")
		if [ "$n" -gt "$check_worst" ]; then
			check_worst=$n
			check_worst_args="$checked $curve"
		fi
	done
done
echo "the slowest --check: talvik --check $check_worst_args, $check_worst instructions"

startup=$(ratio "${ir[0]}" "${ir[1]}")
failed=0
if command -v musl-gcc >/dev/null; then
	cmake --fresh -S "$root" -B "$work-musl" -DTALVIK_MUSL=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build "$work-musl" --target static_binary >/dev/null
	static_talvik=$(ls "$work-musl"/talvik-*-linux-musl)
	musl-gcc -static -O2 -o "$work-musl/floor" "$root/bench/floor.c" -lm
	if [ "$("$static_talvik" 2.2)" != "$line" ] ||
		[ "$("$work-musl/floor" 2.2)" != "$line" ]; then
		echo "bench: a static build does not write the line of talvik 2.2" >&2
		exit 1
	fi
	static_ir=$(instructions "$static_talvik" 2.2)
	static_floor=$(instructions "$work-musl/floor" 2.2)
	static_ratio=$(ratio "$static_ir" "$static_floor")
	echo
	printf '%-48s %12s\n' "instructions (callgrind), static with musl" ""
	printf '%-48s %12s\n' "talvik 2.2 ($(stat -c %s "$static_talvik") bytes)" "$static_ir"
	printf '%-48s %12s\n' "floor 2.2" "$static_floor"
	printf '%-48s %12s\n' "talvik --fit 2.2" "$(instructions "$static_talvik" --fit 2.2)"
	echo "static talvik/static floor: $static_ratio; dynamic talvik/static talvik: $(ratio "${ir[0]}" "$static_ir")"
	if awk -v a="$static_ratio" 'BEGIN { exit !(a > 2.5) }'; then
		echo "bench: the static talvik costs more than 2.5 times its floor" >&2
		failed=1
	fi
fi
if awk -v a="$fit_floor" -v b="$fit_range" -v c="$fit_16" -v w="$worst_ir" \
	-v d="$fit_common" \
	'BEGIN { exit !(a > 2 || b > 1.5 || c > 80 || d > 2.5 || w > 400000000) }'; then
	echo "bench: --fit costs more than it may" >&2
	failed=1
fi
if awk -v a="$check_16_ratio" -v w="$check_worst" \
	'BEGIN { exit !(a > 80 || w > 400000000) }'; then
	echo "bench: --check costs more than it may" >&2
	failed=1
fi
if awk -v a="$startup" 'BEGIN { exit !(a > 1.06) }'; then
	echo "bench: talvik 2.2 costs more than 1.06 times the floor" >&2
	failed=1
fi
exit "$failed"
