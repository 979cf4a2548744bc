# The pack's own pieces, made by the asset generator: its picture on the level select,
# its background and its music.
"$assetgen" --pack-splash "$out/splash.sprite" --title Fireworks --hue 20 --seed 3
"$assetgen" --pack-background "$out/backgrounds/embers.png" --hue 20 --accent 50 --seed 3 --pattern 3
"$assetgen" --pack-music "$out/soundtracks/fuse.mp3" --seed 3 --tempo 128 --bars 8 --energy 0.6
"$assetgen" --pack-background "$out/backgrounds/sparks.png" --hue 8 --accent 40 --seed 4 --pattern 2
