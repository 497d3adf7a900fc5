// Flat "_Color" times the vertex colour, optionally times "_MainTex".
#pragma queue Geometry
#pragma cull off
#pragma property _Color 1 1 1 1
#pragma keywords _TEXTURE
#vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_UV0;
uniform mat4 _MatrixMVP;
uniform vec4 _MainTex_ST;
out vec4 v_color;
out vec2 v_uv;
void main()
{
    v_color = a_Color;
    v_uv = a_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec4 v_color;
in vec2 v_uv;
out vec4 fragColor;
void main()
{
    vec4 c = _Color * v_color;
#ifdef _TEXTURE
    c *= texture(_MainTex, v_uv);
#endif
    fragColor = c;
}
