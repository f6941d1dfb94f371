# Sourced before running sanitizer-built programs (the sanitizer lane, fuzz campaigns).
#
# Coroutines resume each other by tail calls, which instrumented code no longer makes, so a deep
# chain needs a deep stack: take all of it.
ulimit -s unlimited 2>/dev/null || ulimit -s "$(ulimit -H -s)"
# Any finding ends the program. No single allocation may exceed 1 GiB: nothing here needs that
# much at once, and a decoder asked for it by a small file has a fault.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:max_allocation_size_mb=1024:allocator_may_return_null=0:abort_on_error=1:print_summary=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks are reported except the few of third-party libraries named there.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0"
