# The agent the test talks to on the second serial port: one command a line
# in, one answer a line out.
#   cells        the cells of tty1: "cells VCSA VCSU", /dev/vcsa1 (rows,
#                columns, cursor column and row, then a glyph and an
#                attribute byte a cell) and /dev/vcsu1 (a UTF-32 character
#                a cell), each in hexadecimal
#   sum          "sum MD5" of the same bytes, to see cheaply that nothing
#                changed
#   status       "status running", or "status N" with svmenu's exit status
#   ran          "ran LINE;LINE;..." the tool's record of its runs
#   size C R     gives tty1 C columns and R rows (svmenu gets SIGWINCH): "ok"
stty -F /dev/ttyS1 raw -echo
echo "agent ready"
while read -r command first second; do
  case $command in
    cells)
      echo "cells $(hexdump -v -e '/1 "%02x"' /dev/vcsa1) $(hexdump -v -e '/1 "%02x"' /dev/vcsu1)" ;;
    sum)
      echo "sum $(cat /dev/vcsa1 /dev/vcsu1 | md5sum | cut -d ' ' -f 1)" ;;
    status)
      if [ -e /run/svmenu-status ]; then echo "status $(cat /run/svmenu-status)"; else echo "status running"; fi ;;
    ran)
      echo "ran $(tr '\n' ';' < /c/RAN.LOG 2>/dev/null)" ;;
    size)
      stty -F /dev/tty1 cols "$first" rows "$second" && echo ok || echo "failed" ;;
    *)
      echo "unknown $command" ;;
  esac
done
