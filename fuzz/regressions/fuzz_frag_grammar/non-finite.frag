uniform float a = 1e40;
uniform float b = nan;
uniform float c = -inf;
