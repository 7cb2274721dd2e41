#!/usr/bin/perl
# A stand-in RFC 3161 time-stamp server on 127.0.0.1, for the release test:
#   timestamp-server.pl OPENSSL-CONFIG FOLDER
# prints the port it listens on, then answers each POSTed query with
# `openssl ts -reply` (the config names the server's certificate and key),
# until it is ended. FOLDER takes the queries and replies.
use strict;
use warnings;
use IO::Socket::INET;

my ($config, $folder) = @ARGV;
my $server = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => 0, Listen => 5, ReuseAddr => 1)
  or die "timestamp-server: cannot listen: $!\n";
$| = 1;
print $server->sockport(), "\n";
my $count = 0;
while (my $client = $server->accept()) {
  $count++;
  my $length = 0;
  while (my $line = <$client>) {
    $length = $1 if $line =~ /^Content-Length:\s*(\d+)/i;
    last if $line =~ /^\r?\n$/;
  }
  my $query = '';
  while (length($query) < $length) {
    my $read = read($client, $query, $length - length($query), length($query));
    last unless $read;
  }
  my ($in, $out) = ("$folder/query-$count.tsq", "$folder/reply-$count.tsr");
  open(my $file, '>:raw', $in) or die "timestamp-server: $in: $!\n";
  print $file $query;
  close($file);
  # openssl's words go to a log of their own, not to whoever reads the port.
  open(my $stdout, '>&', \*STDOUT) or die;
  open(my $stderr, '>&', \*STDERR) or die;
  open(STDOUT, '>>', "$folder/openssl.log") or die "timestamp-server: $folder/openssl.log: $!\n";
  open(STDERR, '>&', \*STDOUT) or die;
  my $status = system('openssl', 'ts', '-reply', '-config', $config, '-queryfile', $in, '-out', $out);
  open(STDOUT, '>&', $stdout) or die;
  open(STDERR, '>&', $stderr) or die;
  my $reply = '';
  if ($status == 0 && open($file, '<:raw', $out)) {
    local $/;
    $reply = <$file>;
    close($file);
    print $client "HTTP/1.0 200 OK\r\nContent-Type: application/timestamp-reply\r\nContent-Length: ",
      length($reply), "\r\n\r\n", $reply;
  } else {
    print $client "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
  }
  close($client);
}
