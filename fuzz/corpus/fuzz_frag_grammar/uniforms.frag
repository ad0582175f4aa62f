uniform float speed = 0.5; // @color r tint
uniform sampler2DRect tex0;
uniform sampler2D textura1;
uniform bool invert;
uniform float scale_ratio = 2.0;
