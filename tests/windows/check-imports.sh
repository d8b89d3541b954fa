#!/usr/bin/env bash
# Fails when a Windows binary imports a DLL that Windows does not ship itself (a compiler
# runtime, zlib, libpng...): such a plug-in would not load on a user's machine.
set -euo pipefail

windows_dlls=(
    advapi32 comctl32 comdlg32 crypt32 d2d1 d3d11 dcomp dwmapi dwrite dxgi gdi32 imm32 iphlpapi
    kernel32 msimg32 msvcrt ntdll ole32 oleaut32 opengl32 rpcrt4 secur32 setupapi shell32 shlwapi
    user32 userenv uxtheme version wininet winmm winspool.drv ws2_32 wsock32
)

imports=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
[ -n "$imports" ] || { echo "no import table in $1"; exit 1; }

foreign=()
for dll in $imports; do
    name=${dll%.dll}
    [[ " ${windows_dlls[*]} " == *" $name "* ]] || foreign+=("$dll")
done

echo "$1 imports:" $imports
if [ ${#foreign[@]} -gt 0 ]; then
    echo "not part of Windows: ${foreign[*]}"
    exit 1
fi
