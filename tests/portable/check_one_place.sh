#!/usr/bin/env bash
# Only CpuForms.h reads the processor's features, so KV_CPU=portable reaches every wide kernel; and
# nothing makes an ifunc resolver, which runs in the loader before a ThreadSanitizer build can start.
set -euo pipefail
cd "$1"
found=$(grep -rnE '__builtin_cpu_(supports|init|is)|target_clones|__attribute__\(\(ifunc|gnu::ifunc' \
            --include='*.h' --include='*.cpp' --include='*.c' \
            platform core netserver engine ui dialogkit appsettings camerasettings viewer hub apps tools |
        grep -v '^platform/media/CpuForms.h:' || true)
if [[ -n $found ]]; then
    echo "the processor is read, or a form picked by the loader, outside platform/media/CpuForms.h:"
    echo "$found"
    exit 1
fi
