// Particles: vertex colour tinted by "_BaseColor", times "_MainTex", blended.
#pragma queue Transparent
#pragma blend SrcAlpha OneMinusSrcAlpha
#pragma zwrite off
#pragma cull off
#pragma property _BaseColor 1 1 1 1
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_UV0;
uniform mat4 _MatrixMVP;
out vec4 v_color;
out vec2 v_uv;
void main()
{
    v_color = a_Color;
    v_uv = a_UV0;
    gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#fragment
uniform vec4 _BaseColor;
uniform sampler2D _MainTex;
in vec4 v_color;
in vec2 v_uv;
out vec4 fragColor;
void main()
{
    fragColor = texture(_MainTex, v_uv) * v_color * _BaseColor;
}
