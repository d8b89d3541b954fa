#!/usr/bin/env bash
# Packages built Linux artefacts into the release's .deb and .tar.gz:
#   package-linux.sh <artefacts folder (…/Cindral_artefacts/Release)> <version> <output folder>
# Entries are sorted and owned by root, with fixed modes and times (packaging.sh), so the same
# artefacts give the same bytes.
source "$(dirname "$0")/packaging.sh"

app_id=com.kelvanedezizuvediv.TheCindral
package=the-cindral
maintainer="Kelvane Dezizuvediv <releases@kelvanedezizuvediv.com>"
icon_sizes=(16 24 32 48 64 128 256)

# The icon is the roasting bird of the editor's mascot (a frame of its @2x sprite sheet of 6 x 4
# frames of 512 px), trimmed and centred on a transparent square. Date chunks are left out so the
# same artwork gives the same bytes.
make_icon() {
    local size=$1 destination=$2
    mkdir -p "$(dirname "$destination")"
    convert "$source_dir/resources/rooster_zovaz_24@2x.png" -crop 512x512+1536+1024 +repage \
        -trim +repage -resize "${size}x${size}" -background none -gravity center \
        -extent "${size}x${size}" -strip -define png:exclude-chunks=date,time "PNG32:$destination"
}

copy_stripped_bundle() {
    local bundle=$1 destination=$2
    mkdir -p "$destination"
    cp -R "$bundle" "$destination/"
    find "$destination/$(basename "$bundle")" -name '*.so' -exec strip --strip-unneeded --remove-section=.comment {} +
}

with_version() {
    sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)/g" "$1"
}

# One tree in the layout of a prefix (/usr for the package; the archive's install.sh maps it).
prefix=$stage/prefix
copy_stripped_bundle "$artefacts/VST3/The Cindral.vst3" "$prefix/lib/vst3"
copy_stripped_bundle "$artefacts/LV2/The Cindral.lv2" "$prefix/lib/lv2"
install -D -m 755 "$artefacts/Standalone/The Cindral" "$prefix/bin/$package"
strip --strip-unneeded --remove-section=.comment "$prefix/bin/$package"
install -D -m 644 "$release_dir/$app_id.desktop" "$prefix/share/applications/$app_id.desktop"
mkdir -p "$prefix/share/metainfo"
with_version "$release_dir/$app_id.metainfo.xml" > "$prefix/share/metainfo/$app_id.metainfo.xml"
for size in "${icon_sizes[@]}"; do
    make_icon "$size" "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
done

sorted_tar_gz() {
    local folder=$1 entry=$2 archive=$3
    tar -C "$folder" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
        --mtime="@$SOURCE_DATE_EPOCH" --clamp-mtime -cf - "$entry" | gzip -9n > "$archive"
}

# dpkg-shlibdeps names the packages of today's Debian; Ubuntu 24.04 and Debian 13 renamed some
# libraries for their 64-bit time change, so each renamed one is offered with its new name too.
with_time64_alternatives() {
    local -A renamed=([libasound2]=libasound2t64 [libpng16-16]=libpng16-16t64
                      [libcurl4]=libcurl4t64 [libcurl3-gnutls]=libcurl3t64-gnutls)
    local entry name rest result=()
    IFS=',' read -ra entries <<<"$1"
    for entry in "${entries[@]}"; do
        entry=$(echo "$entry" | xargs)
        name=${entry%% *}
        rest=${entry#"$name"}
        if [ -n "${renamed[$name]:-}" ]; then
            result+=("$entry | ${renamed[$name]}$rest")
        else
            result+=("$entry")
        fi
    done
    (IFS=','; echo "${result[*]}" | sed 's/,/, /g')
}

shared_library_depends() {
    local root=$1 work=$stage/shlibdeps
    mkdir -p "$work/debian"
    printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$package" "$package" > "$work/debian/control"
    local binaries=()
    while IFS= read -r -d '' binary; do
        binaries+=("-e$binary")
    done < <(find "$root/usr" -type f \( -name '*.so' -o -path '*/bin/*' \) -print0 | sort -z)
    (cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" 2>/dev/null) | sed -n 's/^shlibs:Depends=//p'
}

build_deb() {
    local root=$stage/deb deb=$out/${package}_${version}_amd64.deb
    mkdir -p "$root/usr"
    cp -R "$prefix"/. "$root/usr/"
    local doc=$root/usr/share/doc/$package
    install -D -m 644 "$release_dir/copyright" "$doc/copyright"
    install -m 644 "$source_dir/resources/OFL.txt" "$doc/OFL.txt"
    printf '%s (%s) stable; urgency=medium\n\n  * Release %s; the changes are listed in CHANGELOG.md of the source.\n\n -- %s  %s\n' \
        "$package" "$version" "$version" "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n > "$doc/changelog.gz"
    mkdir -p "$root/usr/share/man/man1"
    with_version "$release_dir/$package.1" | gzip -9n > "$root/usr/share/man/man1/$package.1.gz"

    local depends
    depends=$(with_time64_alternatives "$(shared_library_depends "$root")")
    mkdir -p "$root/DEBIAN"
    cat > "$root/DEBIAN/control" <<EOF
Package: $package
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $(du -sk --apparent-size "$root/usr" | cut -f1)
Depends: $depends
Recommends: libcurl4 | libcurl4t64
Section: sound
Priority: optional
Homepage: https://kelvanedezizuvediv.com
Description: audio effect that roasts one frequency (VST3, LV2, Standalone)
 The Cindral is a resonant boost driven into an oversampled saturator and a
 compressor, all turned up together by one control, the ZOVAZ.
 .
 This package holds the VST3 plug-in (/usr/lib/vst3), the LV2 plug-in
 (/usr/lib/lv2) and the Standalone (the-cindral), which plays the effect on
 its own with the sound card. libcurl, when installed, lets the editor tell
 of a newer release.
EOF
    (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
    normalise_tree "$root"
    dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
    echo "$deb"
}

build_archive() {
    local name=The-Cindral-$version-linux-x86_64
    local top=$stage/archive/$name
    mkdir -p "$top"
    cp -R "$prefix"/. "$top/"
    install -m 755 "$release_dir/install.sh" "$top/install.sh"
    install -m 644 "$source_dir/LICENSE" "$top/LICENSE"
    install -m 644 "$source_dir/resources/OFL.txt" "$top/OFL.txt"
    normalise_tree "$top"
    sorted_tar_gz "$stage/archive" "$name" "$out/$name.tar.gz"
    echo "$out/$name.tar.gz"
}

build_deb
build_archive
