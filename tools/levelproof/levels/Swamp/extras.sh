# The pack's own pieces, made by the asset generator: its picture on the level select,
# two murky green backgrounds (alternating by level) and slow, low music in a minor key.
"$assetgen" --pack-splash "$out/splash.sprite" --title Swamp --hue 95 --seed 5
"$assetgen" --pack-background "$out/backgrounds/bog.png" --hue 95 --accent 70 --seed 5 --pattern 3
"$assetgen" --pack-background "$out/backgrounds/reeds.png" --hue 110 --accent 60 --seed 11 --pattern 1
"$assetgen" --pack-music "$out/soundtracks/ooze.mp3" --seed 5 --tempo 84 --root 50 --bars 8 --energy 0.35
