# The program's sounds, synthesised at build time by sox: one line per file, the file name and the
# sox effects that make it (mono, 22050 Hz, 16 bit). ":" starts the next part of a sound.
set(MIREL_SOUNDS
  "friendmsg.wav|synth 0.14 pluck E6 fade q 0.002 0.14 0.08 : synth 0.45 pluck B6 fade q 0.002 0.45 0.35 norm -6"
  "groupmsg.wav|synth 0.11 pluck C6 fade q 0.002 0.11 0.06 : synth 0.11 pluck E6 fade q 0.002 0.11 0.06 : synth 0.4 pluck G6 fade q 0.002 0.4 0.3 norm -7"
  "friendonline.wav|synth 0.22 sine 660-990 fade q 0.02 0.22 0.05 : synth 0.45 sine 1320 sine 1980 remix - fade q 0.005 0.45 0.4 norm -9"
  "system.wav|synth 0.9 pluck A4 pluck E5 remix - fade q 0.002 0.9 0.7 norm -6"
  "newMessage.wav|synth 0.3 sine 1046.5 fade q 0.005 0.3 0.25 : synth 0.45 sine 1318.5 fade q 0.005 0.45 0.4 norm -8"
  "msg.wav|synth 0.4 pluck G6 fade q 0.002 0.4 0.3 norm -6"
  "Global.wav|synth 0.16 pluck D6 fade q 0.002 0.16 0.1 : synth 0.5 pluck A6 fade q 0.002 0.5 0.4 norm -6"
  "shake.wav|synth 0.7 square 85 tremolo 22 90 vol 0.5 lowpass 900 fade q 0.01 0.7 0.15 norm -10"
  "voip_ring.wav|synth 0.45 sine 440 sine 480 remix - fade q 0.01 0.45 0.02 : synth 0.15 sine 440 vol 0 : synth 0.45 sine 440 sine 480 remix - fade q 0.01 0.45 0.02 : synth 1.4 sine 440 vol 0 norm -8"
)
