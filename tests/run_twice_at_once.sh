#!/usr/bin/env bash
# Runs each given test binary twice at once, a number of times over: every test must pass in both
# runs, so no two runs of the suite can share a scratch folder or a file.
# Usage: tests/run_twice_at_once.sh ROUNDS BINARY [GTEST_FILTER]
set -u
rounds=$1 binary=$2 filter=${3:-*}
for ((i = 0; i < rounds; ++i)); do
  "$binary" --gtest_filter="$filter" --gtest_brief=1 >/dev/null 2>&1 &
  first=$!
  "$binary" --gtest_filter="$filter" --gtest_brief=1 >/dev/null 2>&1 &
  second=$!
  wait "$first" || { echo "round $i: the first run failed"; exit 1; }
  wait "$second" || { echo "round $i: the second run failed"; exit 1; }
done
echo "$rounds rounds of two runs at once passed"
