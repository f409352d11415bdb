#!/usr/bin/perl
# shortcut_fields.pl FILE.lnk: what a Windows shortcut holds, read from its
# bytes (Shell Link format), one "field=value" line each: target (the local
# path of the link information), and name, relative, workdir, arguments,
# icon from the string data that the link's flags announce.
use strict;
use warnings;

open(my $in, '<:raw', $ARGV[0]) or die "$ARGV[0]: $!\n";
my $data = do { local $/; <$in> };
binmode(STDOUT, ':utf8');
die "not a shortcut\n" if length($data) < 0x4C || unpack('V', $data) != 0x4C;

my $flags = unpack('V', substr($data, 0x14, 4));
my $pos = 0x4C;
$pos += 2 + unpack('v', substr($data, $pos, 2)) if $flags & 0x01;    # item ID list
if ($flags & 0x02) {                                                 # link information
    my ($size, $header, $info_flags, $volume, $base) = unpack('V5', substr($data, $pos, 20));
    if ($info_flags & 0x01) {
        my $end = index($data, "\0", $pos + $base);
        print 'target=', substr($data, $pos + $base, $end - $pos - $base), "\n";
    }
    $pos += $size;
}
my $unicode = $flags & 0x80;
for my $field ([0x04, 'name'], [0x08, 'relative'], [0x10, 'workdir'], [0x20, 'arguments'], [0x40, 'icon']) {
    next unless $flags & $field->[0];
    my $count = unpack('v', substr($data, $pos, 2));
    my $bytes = substr($data, $pos + 2, $unicode ? 2 * $count : $count);
    $pos += 2 + length($bytes);
    my $text = $unicode ? join('', map { chr } unpack('v*', $bytes)) : $bytes;
    $text =~ s/\0+$//;    # some writers count the terminating null
    print "$field->[1]=$text\n";
}
