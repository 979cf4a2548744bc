# A calm background for the tutorial; its music is the title's, which plays on.
"$assetgen" --pack-background "$out/backgrounds/grid.png" --hue 210 --accent 180 --seed 5 --pattern 0
