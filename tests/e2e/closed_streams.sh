#!/usr/bin/env bash
# Each deliverable's main path, started as cron jobs, daemons and batch scripts start programs: with
# descriptors 0-2 closed, with only 1 and 2 closed, and with SIGCHLD and SIGPIPE ignored and the
# termination signals blocked. Each run's output is whole and the same, byte for byte, as the run
# started normally, and its exit status is the normal run's: a WAV, an MP3 and an MP3 render in parts
# of the speech program, a speech control's job into a WAV, a mail sent by a host that writes to its
# standard output and error all through the send (its transcript in a file), and a movie played into
# the sound file sink.
#
#   closed_streams.sh ORABEL COM_CONTAINER LIBMRMTTSLIB SPEAK_TO_WAVE PFL_HOST LIBSMTP SMTP_SINK
#                     MODLET_HOST LIBCINEBOX MEDIA_FOLDER
set -u
orabel=$1 container=$2 mrmttslib=$3 speak_to_wave=$4 pfl_host=$5 libsmtp=$6 smtp_sink=$7
modlet_host=$8 cinebox=$9 media=${10}
. "$(dirname "$0")/checks.sh"

# started SETUP PROGRAM ARGUMENTS...: runs PROGRAM as SETUP starts it; its status is the program's.
# What it writes on a stream left open goes to $work/out.
started() {
  local setup=$1
  shift
  python3 - "$setup" "$@" >"$work/out" 2>&1 <<'PY'
import os, signal, sys
setup, argv = sys.argv[1], sys.argv[2:]
if setup == "signals":
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGCHLD})
else:
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
closed = {"closed-0-2": (0, 1, 2), "closed-1-2": (1, 2)}.get(setup, ())
for fd in closed:
    os.close(fd)
os.execvp(argv[0], argv)
PY
}

speech_env
printf 'A small book.\r\n\r\nIts second paragraph, after an empty line, as books have them.\r\n#BREAK\r\nThe second part.\r\n' \
  >"$work/book.txt"
"$container" register "$mrmttslib" >/dev/null || fail "the control could not be registered"

mkdir -p "$work/mail"
# The system's Python, which has the mail server's module.
coproc SINK { exec /usr/bin/python3 "$smtp_sink" "$work/mail" 2>"$work/mail.log"; }
sink_input=${SINK[1]} sink_pid=$SINK_PID
read -r -t 60 -u "${SINK[0]}" port_line || fail "the mail server did not start"
server="127.0.0.1:${port_line#PORT }"

# The outputs of one run of DELIVERABLE go into the folder $run; `orabel_temp_*` must not be left.
# deliverable_run DELIVERABLE SETUP: runs it; its exit status is the run's.
deliverable_run() {
  local deliverable=$1 setup=$2
  case "$deliverable" in
    wav | mp3) started "$setup" "$orabel" /hidden "/$deliverable" "$work/book.txt" "$run/book.$deliverable" ;;
    parts)
      printf '[Settings]\r\nSplitMp3Size=5\r\n' >"$work/program/orabel.ini"
      started "$setup" "$orabel" /hidden /mp3 "$work/book.txt" "$run/book.mp3"
      local status=$?
      rm -f "$work/program/orabel.ini"
      return $status
      ;;
    control) started "$setup" "$speak_to_wave" "$run/job.wav" "A speech control's job, spoken into a file." ;;
    mail)
      # The server numbers the messages it takes; this run's, if it took one, is the next.
      local mails
      mails=$(($(find "$work/mail" -name '*.eml' | wc -l) + 1))
      started "$setup" "$pfl_host" --chatter 1 --transcript "$run/transcript" "$libsmtp" qlSend "$server" \
        me@example.org you@example.net "Closed streams" "$(printf 'The body of the message.\r\nIts second line.')" Status
      local status=$?
      [ -e "$work/mail/$mails.eml" ] && sed '/^Date: /d; /^Message-I[Dd]: /d' "$work/mail/$mails.eml" >"$run/message.eml"
      [ -e "$work/mail/$mails.env" ] && cp "$work/mail/$mails.env" "$run/message.env"
      return $status
      ;;
    movie)
      AUDIO_SINK_FILE="$run/sound.wav" started "$setup" "$modlet_host" "$cinebox" play "$media/one_second.mov" \
        --png-every 10 --out "$run/pictures"
      ;;
  esac
}

for deliverable in wav mp3 parts control mail movie; do
  for setup in normal closed-0-2 closed-1-2 signals; do
    what="$deliverable, $setup"
    run="$work/runs/$deliverable-$setup"
    mkdir -p "$run"
    deliverable_run "$deliverable" "$setup"
    status=$?
    [ "$setup" = normal ] && normal_status=$status
    [ "$status" = "$normal_status" ] || fail "$what: exit status $status, the normal run's $normal_status: $(cat "$work/out")"
    [ "$status" = 0 ] || fail "$what: exit status $status: $(cat "$work/out")"
    if [ "$deliverable" = mail ]; then
      grep -qx 'variable Status = "Message sent"' "$run/transcript" ||
        fail "$what: the send was not reported sent: $(cat "$run/transcript")"
    fi
    leftovers=$(find "$work" -name 'orabel_temp_*')
    [ -z "$leftovers" ] || fail "$what: temporary files were left: $leftovers"
    [ -n "$(ls -A "$run")" ] || fail "$what: nothing was written"
    if [ "$setup" != normal ]; then
      difference=$(diff -r "$work/runs/$deliverable-normal" "$run" 2>&1) ||
        fail "$what: the output is not the normal run's: $difference"
    fi
  done
done

exec {sink_input}>&-
wait "$sink_pid" 2>/dev/null
"$container" unregister "$mrmttslib" >/dev/null
finish "closed_streams: every output whole and the same as the normal run's"
