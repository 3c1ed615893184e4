#!/bin/busybox sh
# The guest's init: the kernel's console on the first virtual terminal,
# svmenu on it as its controlling terminal, and the agent that the test
# talks to on the second serial port. Nothing else runs: no getty, no
# network, no other writer to tty1.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /run

# The PC speaker, for the bells; then the framebuffer console when asked for
# (svmenu.console=framebuffer): the bochs DRM driver, whose framebuffer
# fbcon takes tty1 over from the VGA text console. The modules are listed
# in /modules in the order they load.
console=text
for word in $(cat /proc/cmdline); do
  case $word in svmenu.console=*) console=${word#svmenu.console=} ;; esac
done
while read -r module kinds; do
  case " $kinds " in *" $console "*) insmod "/modules/$module.ko" || echo "init: insmod $module failed" ;; esac
done < /modules/order
if [ "$console" = framebuffer ]; then
  for _ in $(seq 100); do
    grep -qs 'frame buffer' /sys/class/vtconsole/vtcon*/name && break
    usleep 100000
  done
fi

# Reading /dev/vcsu1 once makes the console keep the characters written to
# it from now on, not only their glyphs.
head -c 4 /dev/vcsu1 > /dev/null

/bin/sh /agent.sh < /dev/ttyS1 > /dev/ttyS1 2>&1 &

# svmenu leads a session of its own with tty1 as its controlling terminal.
# The subshell is no process group leader, so setsid needs no fork and the
# status is svmenu's own.
(exec setsid -c env -i TERM=linux LANG=C.UTF-8 PATH=/usr/bin:/bin HOME=/root SVMENU_DRIVE_C=/c \
  /usr/bin/svmenu) < /dev/tty1 > /dev/tty1 2>&1
echo $? > /run/svmenu-status

# What svmenu left on tty1 stays there: init only waits.
while :; do sleep 3600; done
