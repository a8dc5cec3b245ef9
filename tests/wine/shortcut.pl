#!/usr/bin/perl
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Prints where a Windows shortcut (.lnk) points and the folder it starts in, one a line, as its
# file says (Microsoft's Shell Link format): the local path of its link information, and the
# working-directory string.
#   shortcut.pl FILE.lnk
use strict;
use warnings;

open my $file, '<:raw', $ARGV[0] or die "$ARGV[0]: $!\n";
my $link = do { local $/; <$file> };
my ($header_size, $flags) = unpack 'V x16 V', $link;
die "$ARGV[0]: not a shortcut\n" unless $header_size == 0x4C;
my $at = $header_size;
$at += 2 + unpack 'v', substr $link, $at, 2 if $flags & 0x01;    # the target as an ID list

die "$ARGV[0]: no link information\n" unless $flags & 0x02;
my ($info_size, $info_header_size, $info_flags, undef, $base_at, undef, $suffix_at,
    $unicode_base_at, $unicode_suffix_at) = unpack 'V9', substr $link, $at, 36;
die "$ARGV[0]: no local path\n" unless $info_flags & 0x01;
# The local base path and the common path suffix, in Unicode where the header has room for it.
my $target;
if ($info_header_size >= 0x24) {
    $target = utf16(substr $link, $at + $unicode_base_at)
        . utf16(substr $link, $at + $unicode_suffix_at);
} else {
    $target = unpack('Z*', substr $link, $at + $base_at) . unpack('Z*', substr $link, $at + $suffix_at);
}
$at += $info_size;

# The strings that follow, each a count and its characters: name, relative path, working
# directory, arguments, icon, as far as the flags say they are there.
my $wide = $flags & 0x80;
my $directory = '';
for my $present (0x04, 0x08, 0x10) {
    next unless $flags & $present;
    my $count = unpack 'v', substr $link, $at, 2;
    my $bytes = substr $link, $at + 2, $count * ($wide ? 2 : 1);
    $directory = $wide ? utf16($bytes) : $bytes if $present == 0x10;
    $at += 2 + length $bytes;
}
print "$target\n$directory\n";

# UTF-16LE up to its end or its first NUL.
sub utf16 {
    my @units = unpack 'v*', shift;
    my $text = '';
    for my $unit (@units) {
        last if $unit == 0;
        $text .= chr $unit;
    }
    return $text;
}
