# The pack's own pieces, made by the asset generator: a calm green picture for the first
# pack, two backgrounds (a grid of streets and a web of junctions) and an
# easy-going major tune.
"$assetgen" --pack-splash "$out/splash.sprite" --title Crossroads --hue 130 --seed 11
"$assetgen" --pack-background "$out/backgrounds/grid.png" --hue 130 --accent 190 --seed 11 --pattern 0
"$assetgen" --pack-background "$out/backgrounds/junctions.png" --hue 150 --accent 60 --seed 12 --pattern 1
"$assetgen" --pack-music "$out/soundtracks/stroll.mp3" --seed 11 --tempo 108 --major --bars 8 --energy 0.35
