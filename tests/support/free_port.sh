# Sourced by the test scripts: free_udp_port prints a UDP port that no socket
# on this machine has bound, so that a test never takes a fixed port another
# program (or another copy of the suite) may hold. It picks below the kernel's
# ephemeral range, where ports bound with port 0 (the C++ tests' free ports)
# are handed out, and skips every port listed in /proc/net/udp and udp6.
free_udp_port() {
  local used port
  used="$(awk 'FNR > 1 { split($2, a, ":"); print a[2] }' /proc/net/udp /proc/net/udp6 2> /dev/null || true)"
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 12000))
    if ! grep -qix "$(printf '%04X' "$port")" <<< "$used"; then
      echo "$port"
      return 0
    fi
  done
  echo "free_udp_port: no free port found" >&2
  return 1
}
